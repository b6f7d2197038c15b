/*
 * Turns a MessageContent into one compact string and back. Both directions walk the fields in the
 * same fixed order, with no field names or version in the data, so a change to pack_message needs
 * the same change in unpack_message. Texts and lists are preceded by a variable-length count, and
 * Reader checks the bounds of what it takes.
 */
#include "EnvelopePack.h"

#include <cstdint>
#include <cstring>

namespace pbmapi {
namespace {

enum Flag : uint8_t { kHasFrom = 1, kReceipt = 2, kHasDate = 4 };

void put_count(std::string* out, uint64_t n) {
  // Seven bits a byte, the last byte without its top bit: most counts and
  // lengths take one byte.
  while (n >= 0x80) {
    // Low bits go first, with the top bit meaning more follows: 300 becomes 0xAC 0x02, that is 44
    // + (2 << 7).
    out->push_back(static_cast<char>((n & 0x7f) | 0x80));
    n >>= 7;
  }
  out->push_back(static_cast<char>(n));
}

void put_text(std::string* out, const std::string& s) {
  put_count(out, s.size());
  out->append(s);
}

// Copies the machine's own byte order, so the string can be read back only where the order is the
// same.
void put_i64(std::string* out, int64_t v) {
  char b[8];
  std::memcpy(b, &v, 8);
  out->append(b, 8);
}

// A cursor over a string it does not own; the string must outlive it, unchanged. Its methods
// return false when too little is left.
class Reader {
 public:
  explicit Reader(const std::string& s) : m_p(s.data()), m_end(s.data() + s.size()) {}
  bool count(uint64_t* n) {
    *n = 0;
    // Shifts 0 to 63 in steps of seven allow ten bytes at most, which keeps the shift within 64
    // bits.
    for (int shift = 0; shift < 64 && m_p < m_end; shift += 7) {
      uint8_t b = static_cast<uint8_t>(*m_p++);
      *n |= uint64_t(b & 0x7f) << shift;
      if ((b & 0x80) == 0) return true;
    }
    return false;
  }
  bool text(std::string* s) {
    uint64_t n = 0;
    // The length is compared with what remains before the pointer moves, so an overlong one cannot
    // carry it past the end.
    if (!count(&n) || n > uint64_t(m_end - m_p)) return false;
    s->assign(m_p, size_t(n));
    m_p += n;
    return true;
  }
  bool byte(uint8_t* b) {
    if (m_p >= m_end) return false;
    *b = static_cast<uint8_t>(*m_p++);
    return true;
  }
  bool i64(int64_t* v) {
    if (m_end - m_p < 8) return false;
    std::memcpy(v, m_p, 8);
    m_p += 8;
    return true;
  }
  bool at_end() const { return m_p == m_end; }

 private:
  const char* m_p;
  const char* m_end;
};

}  // namespace

std::string pack_message(const MessageContent& c) {
  const MessageEnvelope& e = c.envelope;
  std::string out;
  uint8_t flags = (e.has_from ? kHasFrom : 0) | (e.receipt_requested ? kReceipt : 0) |
                  (e.date_sent ? kHasDate : 0);
  out.push_back(static_cast<char>(flags));
  // Written only when set; the flag byte before it tells the reader whether these eight bytes
  // exist.
  if (e.date_sent) put_i64(&out, *e.date_sent);
  put_text(&out, e.subject);
  put_text(&out, e.from.name);
  put_text(&out, e.from.address);
  put_text(&out, e.message_type);
  put_text(&out, e.conversation_id);
  put_count(&out, e.recipients.size());
  for (const Recipient& r : e.recipients) {
    put_count(&out, static_cast<uint32_t>(r.cls));
    put_text(&out, r.who.name);
    put_text(&out, r.who.address);
  }
  put_text(&out, c.note_text);
  put_count(&out, c.attachments.size());
  for (const Attachment& a : c.attachments) {
    put_text(&out, a.file_name);
    put_text(&out, a.content);
    // Fixed width because -1 is common here and would take ten bytes as a count.
    put_i64(&out, a.position);
  }
  // Gives back the spare room that appending left, as packed messages are kept in memory.
  out.shrink_to_fit();
  return out;
}

bool unpack_message(const std::string& packed, MessageContent* out) {
  Reader r(packed);
  // Filled apart from *out and moved there only at the end, so a failure midway leaves the
  // caller's value alone.
  MessageContent c;
  MessageEnvelope& e = c.envelope;
  uint8_t flags = 0;
  if (!r.byte(&flags)) return false;
  e.has_from = (flags & kHasFrom) != 0;
  e.receipt_requested = (flags & kReceipt) != 0;
  if (flags & kHasDate) {
    int64_t d = 0;
    if (!r.i64(&d)) return false;
    e.date_sent = d;
  }
  if (!r.text(&e.subject) || !r.text(&e.from.name) || !r.text(&e.from.address) || !r.text(&e.message_type) ||
      !r.text(&e.conversation_id))
    return false;
  uint64_t n = 0;
  // A recipient takes at least three bytes, so a count above the whole length is impossible.
  // Refusing it here avoids a huge resize.
  if (!r.count(&n) || n > packed.size()) return false;
  e.recipients.resize(size_t(n));
  for (Recipient& rc : e.recipients) {
    uint64_t cls = 0;
    // The range is checked before the cast, so cls holds a declared RecipClass.
    if (!r.count(&cls) || cls > uint64_t(RecipClass::Bcc) || !r.text(&rc.who.name) || !r.text(&rc.who.address))
      return false;
    rc.cls = static_cast<RecipClass>(cls);
  }
  if (!r.text(&c.note_text) || !r.count(&n) || n > packed.size()) return false;
  c.attachments.resize(size_t(n));
  for (Attachment& a : c.attachments)
    if (!r.text(&a.file_name) || !r.text(&a.content) || !r.i64(&a.position)) return false;
  // Leftover bytes mean a string of another layout.
  if (!r.at_end()) return false;
  *out = std::move(c);
  return true;
}

}  // namespace pbmapi
