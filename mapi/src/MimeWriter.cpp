/*
 * Builds a mail message as a tree of GMime objects and renders it to text. The headers come first,
 * then the note text, which is wrapped in a multipart with the files when there are any. Rendering
 * comes last, so neither output string is touched when a file cannot be opened. GMime objects are
 * reference counted: a container takes its own reference to what is added, and the code here then
 * drops the one it holds. Both public functions call mime_init before any other GMime call.
 */
#include "MimeWriter.h"

#include <fcntl.h>
#include <gmime/gmime.h>
#include <unistd.h>

#include <cstring>

#include "MimeReader.h"
#include "mapi.h"

namespace pbmapi {

namespace {

GMimeAddressType address_type(RecipClass cls) {
  switch (cls) {
    case RecipClass::Cc: return GMIME_ADDRESS_TYPE_CC;
    case RecipClass::Bcc: return GMIME_ADDRESS_TYPE_BCC;
    default: return GMIME_ADDRESS_TYPE_TO;
  }
}

std::string domain_of(const std::string& address) {
  size_t at = address.rfind('@');
  return at == std::string::npos ? std::string("localhost") : address.substr(at + 1);
}

std::string last_path_part(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string format_address_list(const std::vector<Address>& list) {
  mime_init();
  InternetAddressList* l = internet_address_list_new();
  for (const Address& a : list) {
    InternetAddress* ia = internet_address_mailbox_new(a.name.c_str(), a.address.c_str());
    internet_address_list_add(l, ia);
    g_object_unref(ia);
  }
  // FALSE leaves names as readable text instead of encoded words, since the result is for display.
  char* s = internet_address_list_to_string(l, nullptr, FALSE);
  std::string out = s ? s : "";
  g_free(s);
  g_object_unref(l);
  return out;
}

bool compose_message(const OutgoingMessage& in, std::string* stored, std::string* wire) {
  mime_init();
  GMimeMessage* msg = g_mime_message_new(TRUE);
  g_mime_message_add_mailbox(msg, GMIME_ADDRESS_TYPE_FROM, in.from.name.c_str(),
                             in.from.address.c_str());
  for (const Recipient& r : in.recipients) {
    // address_type would turn an Orig entry into a To recipient, so it has to be dropped here.
    if (r.cls == RecipClass::Orig) continue;
    g_mime_message_add_mailbox(msg, address_type(r.cls), r.who.name.c_str(),
                               r.who.address.c_str());
  }
  g_mime_message_set_subject(msg, in.subject.c_str(), "utf-8");
  GDateTime* now = g_date_time_new_now_local();
  g_mime_message_set_date(msg, now);
  g_date_time_unref(now);
  char* mid = g_mime_utils_generate_message_id(domain_of(in.from.address).c_str());
  g_mime_message_set_message_id(msg, mid);
  g_free(mid);
  // rfind at position 0 is a prefix test, so no type starting with "REPORT." is written to the
  // header. type_from_message trusts that header before it looks at the Content-Type.
  if (!in.message_type.empty() && in.message_type != PB_MAPI_TYPE_NOTE &&
      in.message_type.rfind("REPORT.", 0) != 0) {
    g_mime_object_set_header(GMIME_OBJECT(msg), kMessageTypeHeader, in.message_type.c_str(),
                             "utf-8");
  }
  if (in.receipt_requested && !in.from.address.empty()) {
    g_mime_object_set_header(GMIME_OBJECT(msg), "Disposition-Notification-To",
                             in.from.address.c_str(), "utf-8");
  }

  GMimeTextPart* text = g_mime_text_part_new_with_subtype("plain");
  g_mime_text_part_set_text(text, in.note_text.c_str());
  GMimeObject* body = GMIME_OBJECT(text);
  if (!in.files.empty()) {
    GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
    g_mime_multipart_add(mixed, body);
    // The multipart now keeps the text part alive, and body is pointed at the multipart after the
    // loop.
    g_object_unref(text);
    for (const OutgoingFile& f : in.files) {
      GError* err = nullptr;
      GMimeStream* stream = g_mime_stream_fs_open(f.path.c_str(), O_RDONLY, 0, &err);
      if (stream == nullptr) {
        if (err) g_error_free(err);
        // The multipart is not yet part of msg, so each needs its own release.
        g_object_unref(mixed);
        g_object_unref(msg);
        return false;
      }
      GMimeDataWrapper* content =
          g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
      g_object_unref(stream);
      GMimePart* part = g_mime_part_new_with_type("application", "octet-stream");
      g_mime_part_set_content(part, content);
      g_object_unref(content);
      std::string name = f.file_name.empty() ? last_path_part(f.path) : f.file_name;
      g_mime_part_set_filename(part, name.c_str());
      g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
      g_mime_multipart_add(mixed, GMIME_OBJECT(part));
      g_object_unref(part);
    }
    body = GMIME_OBJECT(mixed);
  }
  g_mime_message_set_mime_part(msg, body);
  // body is the text part or the multipart, and in both cases one reference is still held here.
  g_object_unref(body);
  // Every part gets a transfer encoding that survives a 7-bit path.
  g_mime_object_encode(GMIME_OBJECT(msg), GMIME_ENCODING_CONSTRAINT_7BIT);

  GMimeFormatOptions* fo = g_mime_format_options_new();
  g_mime_format_options_set_newline_format(fo, GMIME_NEWLINE_FORMAT_UNIX);
  char* s = g_mime_object_to_string(GMIME_OBJECT(msg), fo);
  *stored = s ? s : "";
  g_free(s);
  if (wire != nullptr) {
    // The same object is rendered again with Bcc hidden, so Message-ID, date and content match the
    // stored copy.
    g_mime_format_options_add_hidden_header(fo, "Bcc");
    s = g_mime_object_to_string(GMIME_OBJECT(msg), fo);
    *wire = s ? s : "";
    g_free(s);
  }
  g_mime_format_options_free(fo);
  g_object_unref(msg);
  return true;
}

}  // namespace pbmapi
