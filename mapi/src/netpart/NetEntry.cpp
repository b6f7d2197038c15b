// The table libpbmapi_net.so hands to MAPI.DLL.
#include "HtmlText.h"
#include "netpart/NetParts.h"

// Returns the address of one static table, filled by position, so its entries must follow the
// field order of NetParts.
extern "C" __attribute__((visibility("default"))) const pbmapi::NetParts* pbmapi_net_parts() {
  static const pbmapi::NetParts parts{
      pbmapi::open_imap_store,
      pbmapi::smtp_send,
      pbmapi::test_connection,
      pbmapi::html_to_text,
  };
  return &parts;
}
