/*
 * Turns the BODYSTRUCTURE tree that libetpan parsed into the list of a message's file names,
 * without needing the content of the parts. The walk goes depth first from the root, leaves out
 * the parts that are the note's text and adds one entry for each other leaf it visits, in
 * structure order. Names pass through param, which picks decoded or extended by the form of the
 * parameter, and both end in valid, so the names come out as UTF-8. A file without a name is still
 * listed, as an empty string.
 */
#include "store/ImapStructure.h"

#include <gmime/gmime.h>
#include <libetpan/libetpan.h>
#include <strings.h>

#include "MimeReader.h"

namespace pbmapi {
namespace {

// Text that is valid UTF-8 whatever the server sent.
std::string valid(const char* s) {
  if (s == nullptr) return {};
  char* v = g_utf8_make_valid(s, -1);
  std::string out = v ? v : "";
  g_free(v);
  return out;
}

// A header text that may hold encoded words ("=?utf-8?q?...?=").
std::string decoded(const char* s) {
  if (s == nullptr) return {};
  char* d = g_mime_utils_header_decode_text(nullptr, s);
  std::string out = valid(d ? d : s);
  g_free(d);
  return out;
}

// An RFC 2231 value: charset'language'percent-encoded bytes, turned
// into UTF-8 from its charset.
std::string extended(const char* s) {
  std::string v = s;
  size_t q1 = v.find('\'');
  size_t q2 = q1 == std::string::npos ? std::string::npos : v.find('\'', q1 + 1);
  std::string charset = q2 == std::string::npos ? "" : v.substr(0, q1);
  std::string raw = q2 == std::string::npos ? v : v.substr(q2 + 1);
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    // A % that two hex digits do not follow is kept as it stands.
    if (raw[i] == '%' && i + 2 < raw.size() && g_ascii_isxdigit(raw[i + 1]) && g_ascii_isxdigit(raw[i + 2])) {
      out += char(g_ascii_xdigit_value(raw[i + 1]) * 16 + g_ascii_xdigit_value(raw[i + 2]));
      i += 2;
    } else {
      out += raw[i];
    }
  }
  if (!charset.empty() && g_ascii_strcasecmp(charset.c_str(), "utf-8") != 0) {
    gsize written = 0;
    // An unknown charset or bytes that do not fit it give null; the decoded bytes then stay, and
    // valid replaces what is not UTF-8.
    char* u = g_convert(out.data(), gssize(out.size()), "UTF-8", charset.c_str(), nullptr, &written, nullptr);
    if (u) {
      out.assign(u, written);
      g_free(u);
    }
  }
  return valid(out.c_str());
}

// The value of parameter `name` (or its extended form "name*").
std::string param(const mailimap_body_fld_param* params, const char* name) {
  if (params == nullptr || params->pa_list == nullptr) return {};
  std::string star = std::string(name) + "*";
  // The first match in the server's order wins, whichever of the two forms it has.
  for (clistiter* it = clist_begin(params->pa_list); it; it = clist_next(it)) {
    auto* p = static_cast<mailimap_single_body_fld_param*>(clist_content(it));
    if (!p || !p->pa_name || !p->pa_value) continue;
    if (strcasecmp(p->pa_name, name) == 0) return decoded(p->pa_value);
    if (strcasecmp(p->pa_name, star.c_str()) == 0) return extended(p->pa_value);
  }
  return {};
}

class StructureWalker {
 public:
  // `top` says that a text part found here would be the note itself, whatever its subtype; without
  // it only text/plain counts as note text.
  void walk(const mailimap_body* b, bool top) {
    if (b == nullptr) return;
    if (b->bd_type == MAILIMAP_BODY_MPART) {
      const mailimap_body_type_mpart* mp = b->bd_data.bd_body_mpart;
      if (mp == nullptr || mp->bd_list == nullptr) return;
      const char* sub = mp->bd_media_subtype ? mp->bd_media_subtype : "";
      if (strcasecmp(sub, "alternative") == 0) {
        // One rendering of the text: none of them is a file.
        const mailimap_body* chosen = nullptr;
        for (clistiter* it = clist_begin(mp->bd_list); it && !chosen; it = clist_next(it))
          if (is_plain(static_cast<mailimap_body*>(clist_content(it)))) chosen = static_cast<mailimap_body*>(clist_content(it));
        // Without a plain rendering directly in the list the first one stands for all, which may
        // itself be a multipart.
        if (!chosen && clist_begin(mp->bd_list)) chosen = static_cast<mailimap_body*>(clist_content(clist_begin(mp->bd_list)));
        walk(chosen, true);
        return;
      }
      bool related = strcasecmp(sub, "related") == 0;
      bool first = true;
      for (clistiter* it = clist_begin(mp->bd_list); it; it = clist_next(it)) {
        // Only the first part of a related at the top can be the note: its HTML is left out while
        // the images after it are listed. Under other multiparts, such as mixed, `top` is lost, so
        // an HTML part there is listed as a file.
        walk(static_cast<mailimap_body*>(clist_content(it)), top && related && first);
        first = false;
      }
      return;
    }
    const mailimap_body_type_1part* one = b->bd_data.bd_body_1part;
    if (one == nullptr) return;
    const mailimap_body_fld_dsp* dsp = one->bd_ext_1part ? one->bd_ext_1part->bd_disposition : nullptr;
    bool attached = dsp && dsp->dsp_type && strcasecmp(dsp->dsp_type, "attachment") == 0;
    if (one->bd_type == MAILIMAP_BODY_TYPE_1PART_MSG) {
      const mailimap_body_type_msg* msg = one->bd_data.bd_type_msg;
      // A forwarded message is named after its subject, "Plan" giving "Plan.eml", and its own
      // parts are not walked.
      std::string name = msg && msg->bd_envelope ? decoded(msg->bd_envelope->env_subject) : "";
      if (!name.empty()) name += ".eml";
      m_files.push_back(name);
      return;
    }
    const mailimap_body_fields* fields = nullptr;
    bool text = false, plain = false;
    if (one->bd_type == MAILIMAP_BODY_TYPE_1PART_TEXT && one->bd_data.bd_type_text) {
      fields = one->bd_data.bd_type_text->bd_fields;
      text = true;
      const char* sub = one->bd_data.bd_type_text->bd_media_text;
      plain = sub && strcasecmp(sub, "plain") == 0;
    } else if (one->bd_type == MAILIMAP_BODY_TYPE_1PART_BASIC && one->bd_data.bd_type_basic) {
      fields = one->bd_data.bd_type_basic->bd_fields;
    }
    if (!attached && (plain || (text && top))) return;  // the note text
    // The disposition's filename goes before the content type's name.
    std::string name = dsp ? param(dsp->dsp_attributes, "filename") : "";
    if (name.empty() && fields) name = param(fields->bd_parameter, "name");
    m_files.push_back(name);
  }

  std::vector<std::string> take() { return std::move(m_files); }

 private:
  static bool is_plain(const mailimap_body* b) {
    if (!b || b->bd_type != MAILIMAP_BODY_1PART || !b->bd_data.bd_body_1part) return false;
    const mailimap_body_type_1part* one = b->bd_data.bd_body_1part;
    return one->bd_type == MAILIMAP_BODY_TYPE_1PART_TEXT && one->bd_data.bd_type_text &&
           one->bd_data.bd_type_text->bd_media_text &&
           strcasecmp(one->bd_data.bd_type_text->bd_media_text, "plain") == 0;
  }

  std::vector<std::string> m_files;
};

}  // namespace

// A null body gives an empty list.
std::vector<std::string> files_of_structure(const mailimap_body* body) {
  mime_init();  // for the decoding of encoded words
  StructureWalker w;
  w.walk(body, true);
  return w.take();
}

}  // namespace pbmapi
