#include "MimeReader.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "HtmlText.h"
#include "LineEnds.h"
#include "mapi.h"

namespace pbmapi {

namespace {

// GMime objects are reference counted GObjects; this holds one reference.
template <typename T>
struct GRef {
  T* p = nullptr;
  explicit GRef(T* q = nullptr) : p(q) {}
  ~GRef() {
    if (p) g_object_unref(p);
  }
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
};

std::string valid_utf8(const char* s, gssize len = -1) {
  if (s == nullptr) return {};
  // Most texts are valid already: they are taken as they are.
  if (len < 0 && g_utf8_validate(s, -1, nullptr)) return s;
  gchar* v = g_utf8_make_valid(s, len);
  std::string out(v);
  g_free(v);
  return out;
}

std::string owned_utf8(char* s) {
  std::string out = valid_utf8(s);
  g_free(s);
  return out;
}

GMimeParserOptions* parser_options() {
  static GMimeParserOptions* opts = [] {
    GMimeParserOptions* o = g_mime_parser_options_new();
    g_mime_parser_options_set_rfc2047_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_address_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_parameter_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
    static const char* fallback[] = {"UTF-8", "windows-1252", nullptr};
    g_mime_parser_options_set_fallback_charsets(o, fallback);
    return o;
  }();
  return opts;
}

GMimeMessage* construct(const std::string& raw) {
  GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.data(), raw.size()));
  GRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.p));
  return g_mime_parser_construct_message(parser.p, parser_options());
}

// The first mailbox of a list, looking into groups.
bool first_mailbox(InternetAddressList* list, Address* out) {
  if (list == nullptr) return false;
  int n = internet_address_list_length(list);
  for (int i = 0; i < n; ++i) {
    InternetAddress* ia = internet_address_list_get_address(list, i);
    if (INTERNET_ADDRESS_IS_GROUP(ia)) {
      if (first_mailbox(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(ia)), out))
        return true;
      continue;
    }
    out->name = valid_utf8(internet_address_get_name(ia));
    out->address = valid_utf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia)));
    return true;
  }
  return false;
}

void add_recipients(InternetAddressList* list, RecipClass cls, std::vector<Recipient>* out) {
  if (list == nullptr) return;
  int n = internet_address_list_length(list);
  for (int i = 0; i < n; ++i) {
    InternetAddress* ia = internet_address_list_get_address(list, i);
    if (INTERNET_ADDRESS_IS_GROUP(ia)) {
      add_recipients(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(ia)), cls, out);
      continue;
    }
    Recipient r;
    r.cls = cls;
    r.who.name = valid_utf8(internet_address_get_name(ia));
    r.who.address =
        valid_utf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia)));
    if (r.who.name.empty() && r.who.address.empty()) continue;
    out->push_back(std::move(r));
  }
}

std::string trim(std::string s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string type_from_message(GMimeMessage* msg) {
  const char* saved = g_mime_object_get_header(GMIME_OBJECT(msg), kMessageTypeHeader);
  if (saved != nullptr) {
    std::string t = trim(valid_utf8(saved));
    if (!t.empty()) return t;
  }
  // The Content-Type of the message belongs to its top MIME part.
  GMimeObject* top = g_mime_message_get_mime_part(msg);
  GMimeContentType* ct = top ? g_mime_object_get_content_type(top) : nullptr;
  if (ct == nullptr || !g_mime_content_type_is_type(ct, "multipart", "report"))
    return PB_MAPI_TYPE_NOTE;
  const char* rt = g_mime_content_type_get_parameter(ct, "report-type");
  if (rt != nullptr && g_ascii_strcasecmp(rt, "disposition-notification") == 0)
    return PB_MAPI_TYPE_READ_RECEIPT;
  if (rt != nullptr && g_ascii_strcasecmp(rt, "delivery-status") == 0)
    return PB_MAPI_TYPE_DELIVERY_REPORT;
  return PB_MAPI_TYPE_NOTE;
}

MessageEnvelope envelope_of(GMimeMessage* msg) {
  MessageEnvelope env;
  env.subject = valid_utf8(g_mime_message_get_subject(msg));
  env.has_from = first_mailbox(g_mime_message_get_from(msg), &env.from);
  if (!env.has_from) env.has_from = first_mailbox(g_mime_message_get_sender(msg), &env.from);
  add_recipients(g_mime_message_get_addresses(msg, GMIME_ADDRESS_TYPE_TO), RecipClass::To,
                 &env.recipients);
  add_recipients(g_mime_message_get_addresses(msg, GMIME_ADDRESS_TYPE_CC), RecipClass::Cc,
                 &env.recipients);
  add_recipients(g_mime_message_get_addresses(msg, GMIME_ADDRESS_TYPE_BCC), RecipClass::Bcc,
                 &env.recipients);
  env.message_type = type_from_message(msg);
  env.receipt_requested =
      g_mime_object_get_header(GMIME_OBJECT(msg), "Disposition-Notification-To") != nullptr;
  if (GDateTime* d = g_mime_message_get_date(msg)) env.date_sent = g_date_time_to_unix(d);
  env.conversation_id = valid_utf8(g_mime_message_get_message_id(msg));
  return env;
}

// One field of a plain header block: its name and its value as written
// (after the colon, folds and their line ends included).
struct PlainField {
  std::string_view name;
  std::string_view raw;
};

// The fields of a header block that holds nothing but plain fields: each
// line a field ("Name:" with a name of printable ASCII) or a fold of the
// one before, every byte 7-bit text, up to the first empty line or the
// end. False for anything else (8-bit bytes, NUL, a line that is neither,
// an mbox "From " line), which is left to GMime's parser.
bool split_plain_fields(const std::string& block, std::vector<PlainField>* out) {
  out->clear();
  size_t pos = 0;
  while (pos < block.size()) {
    size_t eol = block.find('\n', pos);
    size_t next = eol == std::string::npos ? block.size() : eol + 1;
    size_t end = eol == std::string::npos ? block.size() : eol;
    if (end > pos && block[end - 1] == '\r') --end;
    if (end == pos) return true;  // the empty line that ends the headers
    for (size_t i = pos; i < end; ++i) {
      unsigned char c = static_cast<unsigned char>(block[i]);
      if (c >= 0x80 || (c < 0x20 && c != '\t') || c == 0x7f) return false;
    }
    std::string_view line(block.data() + pos, end - pos);
    if (line[0] == ' ' || line[0] == '\t') {
      if (out->empty()) return false;
      std::string_view& raw = out->back().raw;
      raw = std::string_view(raw.data(), block.data() + end - raw.data());
    } else {
      size_t colon = line.find(':');
      if (colon == std::string_view::npos || colon == 0) return false;
      for (size_t i = 0; i < colon; ++i)
        if (line[i] <= ' ') return false;
      out->push_back({line.substr(0, colon), line.substr(colon + 1)});
    }
    pos = next;
  }
  return true;
}

// The header fields an envelope is made of.
enum EnvelopeField { kFrom, kSender, kTo, kCc, kBcc, kSubject, kDate, kMessageId,
                     kContentType, kReceiptTo, kSavedType, kEnvelopeFields };

constexpr const char* kEnvelopeFieldNames[kEnvelopeFields] = {
    "From", "Sender", "To", "Cc", "Bcc", "Subject", "Date", "Message-ID",
    "Content-Type", "Disposition-Notification-To", kMessageTypeHeader};

int envelope_field_of(std::string_view name) {
  for (int f = 0; f < kEnvelopeFields; ++f) {
    const char* want = kEnvelopeFieldNames[f];
    if (name.size() == strlen(want) && g_ascii_strncasecmp(name.data(), want, name.size()) == 0)
      return f;
  }
  return -1;
}

// A field's value on one line, as GMime unfolds it, held for one call
// (the fields are 7-bit, so there is nothing to make valid). Its folds end
// in LF, as GMime's parser leaves them.
class Unfolded {
 public:
  explicit Unfolded(std::string_view raw) {
    // Most values fit the buffer on the stack.
    char small[512];
    std::string large;
    char* value = small;
    if (raw.size() >= sizeof small) {
      large.resize(raw.size() + 1);
      value = large.data();
    }
    size_t n = 0;
    for (char c : raw)
      if (c != '\r') value[n++] = c;
    value[n] = '\0';
    m_text = g_mime_utils_header_unfold(value);
  }
  ~Unfolded() { g_free(m_text); }
  Unfolded(const Unfolded&) = delete;
  Unfolded& operator=(const Unfolded&) = delete;
  const char* c_str() const { return m_text != nullptr ? m_text : ""; }

 private:
  char* m_text;
};

void flatten_mailboxes(InternetAddressList* list, std::vector<Address>* out) {
  int n = list != nullptr ? internet_address_list_length(list) : 0;
  for (int i = 0; i < n; ++i) {
    InternetAddress* ia = internet_address_list_get_address(list, i);
    if (INTERNET_ADDRESS_IS_GROUP(ia)) {
      flatten_mailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(ia)), out);
      continue;
    }
    out->push_back({valid_utf8(internet_address_get_name(ia)),
                    valid_utf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia)))});
  }
}

// The mailboxes of an address field's text, groups flattened, as GMime
// parses them. A text seen lately is not parsed again: the To of most
// messages is the user, and their From one of a few senders. The result
// stands until the next call.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

const std::vector<Address>& mailboxes_of(const char* text) {
  thread_local std::unordered_map<std::string, std::vector<Address>, TextHash, std::equal_to<>> seen;
  auto hit = seen.find(std::string_view(text));
  if (hit != seen.end()) return hit->second;
  constexpr size_t kKept = 256;
  if (seen.size() >= kKept) seen.clear();
  std::vector<Address> boxes;
  InternetAddressList* list = internet_address_list_parse(parser_options(), text);
  flatten_mailboxes(list, &boxes);
  if (list != nullptr) g_object_unref(list);
  return seen.emplace(text, std::move(boxes)).first->second;
}

std::string part_bytes(GMimePart* part) {
  GMimeDataWrapper* w = g_mime_part_get_content(part);
  if (w == nullptr) return {};
  GRef<GMimeStream> mem(g_mime_stream_mem_new());
  g_mime_data_wrapper_write_to_stream(w, mem.p);
  GByteArray* arr = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem.p));
  return std::string(reinterpret_cast<const char*>(arr->data), arr->len);
}

// Walks the MIME tree in order, collecting the note text and attachments.
class BodyWalker {
 public:
  // text_wanted false: only the files are wanted (an envelope read), so
  // HTML is not turned into text.
  BodyWalker(MessageContent* out, bool text_wanted) : m_out(out), m_text_wanted(text_wanted) {}

  // top: obj is the whole body (or one rendering of it), where even a
  // text that is not plain counts as the note text.
  void walk(GMimeObject* obj, bool top) {
    if (obj == nullptr) return;
    if (GMIME_IS_MULTIPART(obj)) {
      GMimeMultipart* mp = GMIME_MULTIPART(obj);
      int n = g_mime_multipart_get_count(mp);
      GMimeContentType* ct = g_mime_object_get_content_type(obj);
      if (ct != nullptr && g_mime_content_type_is_type(ct, "multipart", "alternative")) {
        // One rendering of the same text: the plain one when there is one.
        GMimeObject* chosen = nullptr;
        for (int i = 0; i < n && chosen == nullptr; ++i) {
          GMimeObject* child = g_mime_multipart_get_part(mp, i);
          GMimeContentType* cct = g_mime_object_get_content_type(child);
          if (cct != nullptr && g_mime_content_type_is_type(cct, "text", "plain"))
            chosen = child;
        }
        if (chosen == nullptr && n > 0) chosen = g_mime_multipart_get_part(mp, 0);
        walk(chosen, true);
        return;
      }
      // A related whole (HTML with its pictures): its first part is the
      // body, as if it stood alone.
      bool related = ct != nullptr && g_mime_content_type_is_type(ct, "multipart", "related");
      for (int i = 0; i < n; ++i) walk(g_mime_multipart_get_part(mp, i), top && related && i == 0);
      return;
    }
    if (GMIME_IS_MESSAGE_PART(obj)) {
      Attachment a;
      GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(obj));
      if (inner != nullptr) {
        char* s = g_mime_object_to_string(GMIME_OBJECT(inner), nullptr);
        if (s) a.content = s;
        g_free(s);
        a.file_name = valid_utf8(g_mime_message_get_subject(inner));
        if (!a.file_name.empty()) a.file_name += ".eml";
      }
      add_attachment(std::move(a));
      return;
    }
    if (!GMIME_IS_PART(obj)) return;
    GMimePart* part = GMIME_PART(obj);
    GMimeContentType* ct = g_mime_object_get_content_type(obj);
    GMimeContentDisposition* disp = g_mime_object_get_content_disposition(obj);
    bool attached = disp != nullptr && g_mime_content_disposition_is_attachment(disp);
    bool plain = ct == nullptr || g_mime_content_type_is_type(ct, "text", "plain");
    bool text = ct == nullptr || g_mime_content_type_is_type(ct, "text", "*");
    // A text that is not plain (HTML) is the body only when it is the whole
    // message; anything else that is not plain text is an attachment, with
    // or without a Content-Disposition.
    if (!attached && (plain || (text && top))) {
      bool html = ct != nullptr && g_mime_content_type_is_type(ct, "text", "html");
      add_text(part, html);
      return;
    }
    Attachment a;
    a.file_name = valid_utf8(g_mime_part_get_filename(part));
    a.content = part_bytes(part);
    add_attachment(std::move(a));
  }

  void finish() {
    // Attachments after the last piece of text get no position: they are
    // placed at the end of the text by the reader.
    for (size_t i = m_pending_from; i < m_out->attachments.size(); ++i)
      m_out->attachments[i].position = -1;
  }

 private:
  // html: the part is HTML, shown as its text.
  void add_text(GMimePart* part, bool html) {
    std::string t;
    if (GMIME_IS_TEXT_PART(part)) {
      t = owned_utf8(g_mime_text_part_get_text(GMIME_TEXT_PART(part)));
    } else {
      std::string raw = part_bytes(part);
      t = valid_utf8(raw.data(), static_cast<gssize>(raw.size()));
    }
    if (html && m_text_wanted) t = html_to_text(t);
    // Text after attachments: each attachment waiting so far gets a
    // placeholder character of its own in the note text, on a line of its
    // own.
    for (size_t i = m_pending_from; i < m_out->attachments.size(); ++i) {
      line_break();
      m_out->attachments[i].position = static_cast<int64_t>(m_out->note_text.size());
      m_out->note_text += ' ';
    }
    m_pending_from = m_out->attachments.size();
    // The note text has plain line ends, whatever the message travelled with.
    std::string lf = to_lf(t);
    if (!lf.empty()) line_break();
    m_out->note_text += lf;
  }

  // Starts a new line unless the text is empty or already at one.
  void line_break() {
    if (!m_out->note_text.empty() && m_out->note_text.back() != '\n') m_out->note_text += '\n';
  }

  void add_attachment(Attachment a) { m_out->attachments.push_back(std::move(a)); }

  MessageContent* m_out;
  bool m_text_wanted;
  size_t m_pending_from = 0;  // first attachment not yet given a position
};

}  // namespace

void mime_init() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

std::string message_type_of(const std::string& headers) {
  // Most mail is ordinary: without either marker somewhere in the header
  // text there is nothing for the parser to find.
  const std::string_view saved(kMessageTypeHeader), report("multipart/report");
  bool marked = false;
  for (size_t i = 0; i < headers.size() && !marked; ++i) {
    // Both markers start with a letter: x or m in either case.
    char c = static_cast<char>(headers[i] | 0x20);
    if (c != 'x' && c != 'm') continue;
    const std::string_view& needle = c == 'x' ? saved : report;
    // The second letter rules out most words before a whole comparison.
    marked = headers.size() - i >= needle.size() && (headers[i + 1] | 0x20) == needle[1] &&
             g_ascii_strncasecmp(headers.data() + i, needle.data(), needle.size()) == 0;
  }
  if (!marked) return PB_MAPI_TYPE_NOTE;
  mime_init();
  GRef<GMimeMessage> msg(construct(headers));
  if (msg.p == nullptr) return PB_MAPI_TYPE_NOTE;
  return type_from_message(msg.p);
}

bool quick_envelope(const std::string& headers, MessageEnvelope* out) {
  std::vector<PlainField> fields;
  if (!split_plain_fields(headers, &fields)) return false;
  const std::string_view* value[kEnvelopeFields] = {};
  for (const PlainField& f : fields) {
    int which = envelope_field_of(f.name);
    if (which < 0) continue;
    // A field given twice is combined by the parser's own rules.
    if (value[which] != nullptr) return false;
    value[which] = &f.raw;
  }
  // A saved message type, and the parts of a multipart body, are the
  // parser's to read.
  if (value[kSavedType] != nullptr) return false;
  mime_init();
  GMimeParserOptions* options = parser_options();
  if (value[kContentType] != nullptr) {
    GMimeContentType* ct = g_mime_content_type_parse(options, Unfolded(*value[kContentType]).c_str());
    bool multipart = ct != nullptr && g_mime_content_type_is_type(ct, "multipart", "*");
    if (ct != nullptr) g_object_unref(ct);
    if (multipart) return false;
  }
  MessageEnvelope env;
  env.message_type = PB_MAPI_TYPE_NOTE;
  if (value[kSubject] != nullptr)
    env.subject = owned_utf8(g_mime_utils_header_decode_text(options, Unfolded(*value[kSubject]).c_str()));
  // The first mailbox of From, else of Sender, as the whole parser picks it.
  for (int which : {kFrom, kSender}) {
    if (value[which] == nullptr) continue;
    const std::vector<Address>& boxes = mailboxes_of(Unfolded(*value[which]).c_str());
    if (boxes.empty()) continue;
    env.from = boxes.front();
    env.has_from = true;
    break;
  }
  const std::pair<int, RecipClass> classes[] = {
      {kTo, RecipClass::To}, {kCc, RecipClass::Cc}, {kBcc, RecipClass::Bcc}};
  for (const auto& [which, cls] : classes) {
    if (value[which] == nullptr) continue;
    for (const Address& a : mailboxes_of(Unfolded(*value[which]).c_str()))
      if (!a.name.empty() || !a.address.empty()) env.recipients.push_back({cls, a});
  }
  env.receipt_requested = value[kReceiptTo] != nullptr;
  if (value[kDate] != nullptr) {
    if (GDateTime* d = g_mime_utils_header_decode_date(Unfolded(*value[kDate]).c_str())) {
      env.date_sent = g_date_time_to_unix(d);
      g_date_time_unref(d);
    }
  }
  if (value[kMessageId] != nullptr)
    env.conversation_id = owned_utf8(g_mime_utils_decode_message_id(Unfolded(*value[kMessageId]).c_str()));
  *out = std::move(env);
  return true;
}

std::vector<Address> parse_address_list(const std::string& text) {
  mime_init();
  std::vector<Address> out;
  InternetAddressList* list = internet_address_list_parse(parser_options(), text.c_str());
  if (list == nullptr) return out;
  std::vector<Recipient> rs;
  add_recipients(list, RecipClass::To, &rs);
  g_object_unref(list);
  for (Recipient& r : rs) out.push_back(std::move(r.who));
  return out;
}

MessageContent parse_message(const std::string& raw, bool headers_only) {
  mime_init();
  MessageContent out;
  out.envelope.message_type = PB_MAPI_TYPE_NOTE;
  // Most envelopes are plain fields of a message without parts: those are
  // read field by field, without building the whole message.
  if (headers_only && quick_envelope(raw, &out.envelope)) return out;
  GRef<GMimeMessage> msg(construct(raw));
  if (msg.p == nullptr) return out;
  out.envelope = envelope_of(msg.p);
  GMimeObject* body = g_mime_message_get_mime_part(msg.p);
  // An envelope read is given a body only when the store found one that
  // can hold files: then the files are told (named and counted), without
  // their contents and without the text.
  if (headers_only && (body == nullptr || !GMIME_IS_MULTIPART(body))) return out;
  BodyWalker walker(&out, !headers_only);
  walker.walk(body, true);
  walker.finish();
  if (headers_only) {
    out.note_text.clear();
    for (Attachment& a : out.attachments) std::string().swap(a.content);
  }
  return out;
}

}  // namespace pbmapi
