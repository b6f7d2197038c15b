// Simple MAPI: the records, flags, result codes and entry points of the
// MAPI 1.0 function set, with their published names and values. The
// program loads MAPI.DLL at run time and calls through pointers of the
// LPMAPI... types below; the provider (mapi/) implements the functions.
//
// Sizes: results, flags and session handles are 32-bit, as the program
// expects. The UI parameter is wide enough to carry a window handle.
// Texts are UTF-8, zero-terminated.
//
// Message types handed out by our provider in lpszMessageType:
//   "IPM.Note"                          ordinary mail
//   "REPORT.IPM.Note.IPNRN:Read Receipt" a read receipt (disposition
//                                        notification, RFC 8098)
//   "REPORT.IPM.Note.DR:Read Receipt"    a delivery report (delivery status
//                                        notification, RFC 3464)
//   "IPC.WhoAmI.Note" or any other      a type given to MAPISaveMail is kept
//                                        and returned as it was saved
// Both report types carry the Exchange-style class ("REPORT.IPM.Note.IPNRN",
// "REPORT.IPM.Note.DR") and, after the colon, the Microsoft Mail marker
// "Read Receipt", so that a client looking for either form sees a report.
// MAPIFindNext with a null or empty type finds every message except the
// hidden "IPC." ones; with a type, exactly the messages of that type
// (compared ignoring case).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t ULONG;
typedef ULONG* LPULONG;
typedef ULONG FLAGS;
typedef uintptr_t ULONG_PTR;
typedef ULONG LHANDLE;
typedef LHANDLE* LPLHANDLE;

#ifndef FAR
#define FAR
#endif
#ifndef PASCAL
#define PASCAL
#endif

// ---- records ---------------------------------------------------------------

typedef struct {
  ULONG ulReserved;    // 0
  ULONG flFlags;       // MAPI_OLE, MAPI_OLE_STATIC
  ULONG nPosition;     // index of the placeholder in lpszNoteText, or (ULONG)-1
  char* lpszPathName;  // full path of the file holding the attachment
  char* lpszFileName;  // the attachment's own name, for display
  void* lpFileType;    // reserved, null
} MapiFileDesc, FAR* lpMapiFileDesc;

typedef struct {
  ULONG ulReserved;
  ULONG cbTag;
  unsigned char* lpTag;
  ULONG cbEncoding;
  unsigned char* lpEncoding;
} MapiFileTagExt, FAR* lpMapiFileTagExt;

typedef struct {
  ULONG ulReserved;    // 0
  ULONG ulRecipClass;  // MAPI_ORIG, MAPI_TO, MAPI_CC, MAPI_BCC
  char* lpszName;      // display name
  char* lpszAddress;   // "SMTP:user@host" form is accepted; we hand out "user@host"
  ULONG ulEIDSize;     // bytes at lpEntryID
  void* lpEntryID;     // opaque entry id
} MapiRecipDesc, FAR* lpMapiRecipDesc;

typedef struct {
  ULONG ulReserved;           // 0
  char* lpszSubject;
  char* lpszNoteText;
  char* lpszMessageType;      // see the list at the top of this file
  char* lpszDateReceived;     // "YYYY/MM/DD HH:MM", local time
  char* lpszConversationID;
  FLAGS flFlags;              // MAPI_UNREAD, MAPI_RECEIPT_REQUESTED, MAPI_SENT
  lpMapiRecipDesc lpOriginator;
  ULONG nRecipCount;
  lpMapiRecipDesc lpRecips;
  ULONG nFileCount;
  lpMapiFileDesc lpFiles;
} MapiMessage, FAR* lpMapiMessage;

// ---- constants -------------------------------------------------------------

// Recipient classes.
#define MAPI_ORIG 0
#define MAPI_TO 1
#define MAPI_CC 2
#define MAPI_BCC 3

// MapiMessage.flFlags.
#define MAPI_UNREAD 0x00000001
#define MAPI_RECEIPT_REQUESTED 0x00000002
#define MAPI_SENT 0x00000004

// MapiFileDesc.flFlags.
#define MAPI_OLE 0x00000001
#define MAPI_OLE_STATIC 0x00000002

// Call flags.
#define MAPI_LOGON_UI 0x00000001
#define MAPI_NEW_SESSION 0x00000002
#define MAPI_DIALOG 0x00000008
#define MAPI_UNREAD_ONLY 0x00000020
#define MAPI_ENVELOPE_ONLY 0x00000040
#define MAPI_PEEK 0x00000080
#define MAPI_GUARANTEE_FIFO 0x00000100
#define MAPI_BODY_AS_FILE 0x00000200
#define MAPI_AB_NOMODIFY 0x00000400
#define MAPI_SUPPRESS_ATTACH 0x00000800
#define MAPI_FORCE_DOWNLOAD 0x00001000
#define MAPI_LONG_MSGID 0x00004000
#define MAPI_PASSWORD_UI 0x00020000

// Results.
#define SUCCESS_SUCCESS 0
#define MAPI_USER_ABORT 1
#define MAPI_E_USER_ABORT MAPI_USER_ABORT
#define MAPI_E_FAILURE 2
#define MAPI_E_LOGON_FAILURE 3
#define MAPI_E_LOGIN_FAILURE MAPI_E_LOGON_FAILURE
#define MAPI_E_DISK_FULL 4
#define MAPI_E_INSUFFICIENT_MEMORY 5
#define MAPI_E_ACCESS_DENIED 6
#define MAPI_E_TOO_MANY_SESSIONS 8
#define MAPI_E_TOO_MANY_FILES 9
#define MAPI_E_TOO_MANY_RECIPIENTS 10
#define MAPI_E_ATTACHMENT_NOT_FOUND 11
#define MAPI_E_ATTACHMENT_OPEN_FAILURE 12
#define MAPI_E_ATTACHMENT_WRITE_FAILURE 13
#define MAPI_E_UNKNOWN_RECIPIENT 14
#define MAPI_E_BAD_RECIPTYPE 15
#define MAPI_E_NO_MESSAGES 16
#define MAPI_E_INVALID_MESSAGE 17
#define MAPI_E_TEXT_TOO_LARGE 18
#define MAPI_E_INVALID_SESSION 19
#define MAPI_E_TYPE_NOT_SUPPORTED 20
#define MAPI_E_AMBIGUOUS_RECIPIENT 21
#define MAPI_E_AMBIG_RECIP MAPI_E_AMBIGUOUS_RECIPIENT
#define MAPI_E_MESSAGE_IN_USE 22
#define MAPI_E_NETWORK_FAILURE 23
#define MAPI_E_INVALID_EDITFIELDS 24
#define MAPI_E_INVALID_RECIPS 25
#define MAPI_E_NOT_SUPPORTED 26

// ---- entry points ----------------------------------------------------------
// The twelve functions, in the order the program binds them.

typedef ULONG(FAR PASCAL* LPMAPILOGON)(ULONG_PTR ulUIParam, char* lpszProfileName,
                                       char* lpszPassword, FLAGS flFlags, ULONG ulReserved,
                                       LPLHANDLE lplhSession);
typedef ULONG(FAR PASCAL* LPMAPILOGOFF)(LHANDLE lhSession, ULONG_PTR ulUIParam, FLAGS flFlags,
                                        ULONG ulReserved);
typedef ULONG(FAR PASCAL* LPMAPISENDMAIL)(LHANDLE lhSession, ULONG_PTR ulUIParam,
                                          lpMapiMessage lpMessage, FLAGS flFlags,
                                          ULONG ulReserved);
typedef ULONG(FAR PASCAL* LPMAPISENDDOCUMENTS)(ULONG_PTR ulUIParam, char* lpszDelimChar,
                                               char* lpszFilePaths, char* lpszFileNames,
                                               ULONG ulReserved);
typedef ULONG(FAR PASCAL* LPMAPIFINDNEXT)(LHANDLE lhSession, ULONG_PTR ulUIParam,
                                          char* lpszMessageType, char* lpszSeedMessageID,
                                          FLAGS flFlags, ULONG ulReserved, char* lpszMessageID);
typedef ULONG(FAR PASCAL* LPMAPIREADMAIL)(LHANDLE lhSession, ULONG_PTR ulUIParam,
                                          char* lpszMessageID, FLAGS flFlags, ULONG ulReserved,
                                          lpMapiMessage FAR* lppMessage);
typedef ULONG(FAR PASCAL* LPMAPISAVEMAIL)(LHANDLE lhSession, ULONG_PTR ulUIParam,
                                          lpMapiMessage lpMessage, FLAGS flFlags,
                                          ULONG ulReserved, char* lpszMessageID);
typedef ULONG(FAR PASCAL* LPMAPIDELETEMAIL)(LHANDLE lhSession, ULONG_PTR ulUIParam,
                                            char* lpszMessageID, FLAGS flFlags,
                                            ULONG ulReserved);
typedef ULONG(FAR PASCAL* LPMAPIFREEBUFFER)(void* pv);
typedef ULONG(FAR PASCAL* LPMAPIADDRESS)(LHANDLE lhSession, ULONG_PTR ulUIParam,
                                         char* lpszCaption, ULONG nEditFields,
                                         char* lpszLabels, ULONG nRecips,
                                         lpMapiRecipDesc lpRecips, FLAGS flFlags,
                                         ULONG ulReserved, LPULONG lpnNewRecips,
                                         lpMapiRecipDesc FAR* lppNewRecips);
typedef ULONG(FAR PASCAL* LPMAPIDETAILS)(LHANDLE lhSession, ULONG_PTR ulUIParam,
                                         lpMapiRecipDesc lpRecip, FLAGS flFlags,
                                         ULONG ulReserved);
typedef ULONG(FAR PASCAL* LPMAPIRESOLVENAME)(LHANDLE lhSession, ULONG_PTR ulUIParam,
                                             char* lpszName, FLAGS flFlags, ULONG ulReserved,
                                             lpMapiRecipDesc FAR* lppRecip);

// Identifiers handed out by the provider are at most this long (without the
// terminating NUL); the program's receiving buffers are 512 bytes.
#define PB_MAPI_MAX_MSGID 64

// The message types named at the top of this file.
#define PB_MAPI_TYPE_NOTE "IPM.Note"
#define PB_MAPI_TYPE_READ_RECEIPT "REPORT.IPM.Note.IPNRN:Read Receipt"
#define PB_MAPI_TYPE_DELIVERY_REPORT "REPORT.IPM.Note.DR:Read Receipt"

// The provider's own definitions of the entry points; the program never
// links against these, it binds them by name.
#ifdef PB_MAPI_PROVIDER
ULONG MAPILogon(ULONG_PTR, char*, char*, FLAGS, ULONG, LPLHANDLE);
ULONG MAPILogoff(LHANDLE, ULONG_PTR, FLAGS, ULONG);
ULONG MAPISendMail(LHANDLE, ULONG_PTR, lpMapiMessage, FLAGS, ULONG);
ULONG MAPISendDocuments(ULONG_PTR, char*, char*, char*, ULONG);
ULONG MAPIFindNext(LHANDLE, ULONG_PTR, char*, char*, FLAGS, ULONG, char*);
ULONG MAPIReadMail(LHANDLE, ULONG_PTR, char*, FLAGS, ULONG, lpMapiMessage*);
ULONG MAPISaveMail(LHANDLE, ULONG_PTR, lpMapiMessage, FLAGS, ULONG, char*);
ULONG MAPIDeleteMail(LHANDLE, ULONG_PTR, char*, FLAGS, ULONG);
ULONG MAPIFreeBuffer(void*);
ULONG MAPIAddress(LHANDLE, ULONG_PTR, char*, ULONG, char*, ULONG, lpMapiRecipDesc, FLAGS,
                  ULONG, LPULONG, lpMapiRecipDesc*);
ULONG MAPIDetails(LHANDLE, ULONG_PTR, lpMapiRecipDesc, FLAGS, ULONG);
ULONG MAPIResolveName(LHANDLE, ULONG_PTR, char*, FLAGS, ULONG, lpMapiRecipDesc*);
#endif

#ifdef __cplusplus
}
#endif
