// CCmdTarget, the base of everything that handles messages or commands
// (windows, documents, the application), and the message-map tables.
//
// A class lists its handlers as a table in its .cpp:
//
//   BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
//     ON_WM_CREATE()
//     ON_WM_TIMER()
//     ON_COMMAND(ID_OPTIONS_CONFIGURATION, OnConfiguration)
//     ON_UPDATE_COMMAND_UI(ID_OPTIONS_BEEP, OnUpdateBeep)
//     ON_MESSAGE(WM_USER + 2, OnShowAgain)
//   END_MESSAGE_MAP()
//
// and writes DECLARE_MESSAGE_MAP() in its class body. A message looks in
// the class's own table first, then in its base class's, up to CCmdTarget;
// the first matching row wins, so a derived class overrides a base class's
// row by listing the same message. Each row's thunk is a small captureless
// function that unpacks wParam / lParam into the handler's arguments, so a
// handler with the wrong signature fails to compile in the row that names
// it. The tables are constant data, ready before any static constructor.
#pragma once

#include "CObject.h"
#include "win/windef.h"

class CCmdTarget;
class CCmdUI;

// The message being routed, as a row's thunk sees it. pExtra carries the
// CCmdUI of an update request.
struct PbMsgCall {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  void* pExtra;
};

typedef LRESULT (*AFX_PMSG)(CCmdTarget* pTarget, const PbMsgCall& call);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // the window message; WM_COMMAND for commands and notifications; 0 ends a table
  UINT nCode;     // for WM_COMMAND: the notification code, CN_COMMAND or CN_UPDATE_COMMAND_UI
  UINT nID;       // for WM_COMMAND: the first command or control id of the row
  UINT nLastID;   // the last id of the row (== nID except for ranges)
  AFX_PMSG pfn;   // the thunk that calls the handler
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();  // null only for CCmdTarget
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Codes of WM_COMMAND rows that are not control notifications. A menu
// item or accelerator (lParam 0) always routes as CN_COMMAND, whatever
// the high word of wParam says.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)-1)

// Filled instead of calling the handler when a caller only asks whether a
// command has a handler (menu items without one are greyed).
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;

  // Routes a command (or its update request) through this target's
  // message map; derived classes pass it on to the next target in the
  // chain (view, document, frame, application). TRUE when handled.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  // Wait cursor for long operations; calls nest.
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

  // The row of this class's map (or a base's) for `message`, with the
  // command id and code for WM_COMMAND rows; null when there is none.
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT nCode, UINT nID) const;

 protected:
  virtual const AFX_MSGMAP* GetMessageMap() const;
  static const AFX_MSGMAP* GetThisMessageMap();
};

// ---------------------------------------------------------------------------
// The table macros.

#define DECLARE_MESSAGE_MAP()                         \
 protected:                                           \
  static const AFX_MSGMAP* GetThisMessageMap();       \
  const AFX_MSGMAP* GetMessageMap() const override;   \
                                                      \
 public:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                          \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }     \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                     \
    using ThisClass [[maybe_unused]] = theClass;                                        \
    typedef baseClass TheBaseClass;                                                     \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                               \
  {0, 0, 0, 0, nullptr}};                                                               \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                 \
  }

// One row: `body` is the thunk's body; it sees `pThis` (the object as the
// table's class) and `pbCall` (the message).
#define PB_MAP_ROW(msg, code, id, last_id, ...)                                          \
  {(msg), (UINT)(code), (UINT)(id), (UINT)(last_id),                                     \
   [](CCmdTarget* pbTarget, const PbMsgCall& pbCall) -> LRESULT {                        \
     ThisClass* pThis = static_cast<ThisClass*>(pbTarget);                               \
     (void)pThis;                                                                         \
     (void)pbCall;                                                                        \
     __VA_ARGS__                                                                          \
   }},

// Commands from menus, accelerators and buttons: void fn().
#define ON_COMMAND(id, memberFxn) PB_MAP_ROW(WM_COMMAND, CN_COMMAND, id, id, pThis->memberFxn(); return 0;)
// A command range: void fn(UINT id).
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  PB_MAP_ROW(WM_COMMAND, CN_COMMAND, id, idLast, pThis->memberFxn((UINT)pbCall.wParam); return 0;)
// Menu item state before a menu opens: void fn(CCmdUI*).
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                 \
  PB_MAP_ROW(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id,      \
             pThis->memberFxn(static_cast<CCmdUI*>(pbCall.pExtra)); return 0;)
// Control notifications: void fn().
#define ON_CONTROL(code, id, memberFxn) PB_MAP_ROW(WM_COMMAND, code, id, id, pThis->memberFxn(); return 0;)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
// Any message: LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) \
  PB_MAP_ROW(message, 0, 0, 0, return pThis->memberFxn(pbCall.wParam, pbCall.lParam);)
