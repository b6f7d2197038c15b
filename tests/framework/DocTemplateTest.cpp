// Document templates and frames: a template opens a document in a frame
// with its view, menu, accelerators and status bar; documents are titled
// per template; commands route view, document, frame, application; menus
// get their item states and the status bar its prompts; closing the frame
// closes the document.
#include <gtest/gtest.h>

#include <memory>

#include "FrameworkTestSupport.h"
#include "headless_control.h"
#include "user/core/user_internal.h"

namespace {

class DocTemplateTest : public FrameworkTest {
 protected:
  void TearDown() override {
    if (tmpl) tmpl->CloseAllDocuments(TRUE);
    if (other) other->CloseAllDocuments(TRUE);
    FrameworkTest::TearDown();
  }

  std::unique_ptr<CMultiDocTemplate> MakeTemplate(UINT id = IDR_TESTDOC) {
    return std::make_unique<CMultiDocTemplate>(id, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame),
                                               RUNTIME_CLASS(CTestView));
  }

  // The frame that shows doc.
  static CTestFrame* FrameOf(CDocument* doc) {
    POSITION pos = doc->GetFirstViewPosition();
    CView* view = doc->GetNextView(pos);
    return view ? static_cast<CTestFrame*>(view->GetParentFrame()) : nullptr;
  }

  static CString Caption(CWnd* wnd) {
    CString s;
    wnd->GetWindowText(s);
    return s;
  }

  std::unique_ptr<CMultiDocTemplate> tmpl = MakeTemplate();
  std::unique_ptr<CMultiDocTemplate> other;
};

TEST_F(DocTemplateTest, OpensDocumentInFrameWithViewMenuAndStatusBar) {
  CDocument* doc = tmpl->OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->IsKindOf(RUNTIME_CLASS(CTestDoc)));
  EXPECT_EQ(doc->GetDocTemplate(), tmpl.get());
  EXPECT_FALSE(doc->IsModified());

  CTestFrame* frame = FrameOf(doc);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->IsKindOf(RUNTIME_CLASS(CTestFrame)));
  EXPECT_TRUE(frame->IsWindowVisible());
  EXPECT_EQ(frame->GetStyle() & WS_CHILD, 0u) << "a top-level frame";
  EXPECT_STREQ(Caption(frame), "TestApp - Doc1");

  auto* view = static_cast<CTestView*>(frame->GetActiveView());
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->IsKindOf(RUNTIME_CLASS(CTestView)));
  EXPECT_EQ(view->GetDocument(), doc);
  EXPECT_EQ(frame->GetActiveDocument(), doc);
  EXPECT_EQ(view->initial_updates, 1);
  EXPECT_EQ(view->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);

  CMenu* menu = frame->GetMenu();
  ASSERT_NE(menu, nullptr);
  CMenu* file = menu->GetSubMenu(0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetMenuItemCount(), 8);
  EXPECT_EQ(file->GetMenuItemID(0), static_cast<UINT>(ID_CMD_HANDLED));
  EXPECT_NE(frame->m_hAccelTable, nullptr);

  CStatusBar* bar = frame->GetStatusBar();
  ASSERT_EQ(bar, &frame->m_wndStatusBar);
  EXPECT_EQ(bar->GetCount(), 4);
  EXPECT_STREQ(bar->GetPaneText(0), "Ready");
  EXPECT_EQ(bar->GetItemID(1), static_cast<UINT>(ID_INDICATOR_CAPS));

  // The bar sits at the bottom of the client area and the view fills the rest.
  CRect client, barRect, viewRect;
  frame->GetClientRect(&client);
  bar->GetWindowRect(&barRect);
  view->GetWindowRect(&viewRect);
  frame->ScreenToClient(&barRect);
  frame->ScreenToClient(&viewRect);
  EXPECT_EQ(barRect.bottom, client.bottom);
  EXPECT_EQ(barRect.Width(), client.Width());
  EXPECT_GT(barRect.Height(), 10);
  EXPECT_EQ(viewRect.top, 0);
  EXPECT_EQ(viewRect.bottom, barRect.top);
  EXPECT_EQ(viewRect.Width(), client.Width());
}

TEST_F(DocTemplateTest, TitlesAreNumberedPerTemplateAndNeverReused) {
  CDocument* first = tmpl->OpenDocumentFile(nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetTitle(), "Doc1");
  CTestFrame* firstFrame = FrameOf(first);
  firstFrame->SendMessage(WM_CLOSE);
  EXPECT_EQ(CTestDoc::destroyed, 1);

  // The second document opened since the start is number 2, also when
  // the first is closed already.
  CDocument* second = tmpl->OpenDocumentFile(nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second->GetTitle(), "Doc2");
  EXPECT_STREQ(Caption(FrameOf(second)), "TestApp - Doc2");
  CDocument* third = tmpl->OpenDocumentFile(nullptr);
  EXPECT_STREQ(third->GetTitle(), "Doc3");

  // Another template counts on its own; an empty document name gives
  // "Untitled".
  other = MakeTemplate(IDR_NONAME);
  CDocument* plain = other->OpenDocumentFile(nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_STREQ(plain->GetTitle(), "Untitled1");
  EXPECT_STREQ(Caption(FrameOf(plain)), "Plain - Untitled1");
}

struct Route {
  UINT id;
  const char* handled_by;  // "" for nobody
};

TEST_F(DocTemplateTest, CommandsRouteViewDocumentFrameApplication) {
  CDocument* doc = tmpl->OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  CTestFrame* frame = FrameOf(doc);
  const Route routes[] = {
      {ID_CMD_BOTH, "view:104"},  // the view comes before the frame
      {ID_CMD_DOC, "doc:102"},
      {ID_CMD_HANDLED, "frame:100"},
      {ID_CMD_APP, "app:103"},
      {ID_CMD_UNHANDLED, ""},
  };
  for (const Route& r : routes) {
    HandlerLog().clear();
    frame->SendMessage(WM_COMMAND, r.id, 0);
    std::vector<std::string> want;
    if (*r.handled_by) want.push_back(r.handled_by);
    EXPECT_EQ(HandlerLog(), want) << "command " << r.id;
  }
}

TEST_F(DocTemplateTest, MenuItemsGetTheirStateBeforeTheMenuOpens) {
  CDocument* doc = tmpl->OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  CTestFrame* frame = FrameOf(doc);
  HMENU file = ::GetSubMenu(::GetMenu(frame->m_hWnd), 0);
  ASSERT_NE(file, nullptr);
  auto open_menu = [&] { frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), MAKELPARAM(0, FALSE)); };
  auto state = [&](UINT id) { return ::GetMenuState(file, id, MF_BYCOMMAND); };

  open_menu();
  EXPECT_TRUE(state(ID_CMD_UNHANDLED) & MF_GRAYED) << "nobody handles it";
  EXPECT_FALSE(state(ID_CMD_HANDLED) & MF_GRAYED);
  EXPECT_FALSE(state(ID_CMD_DOC) & MF_GRAYED) << "the document handles it";
  EXPECT_FALSE(state(ID_CMD_APP) & MF_GRAYED) << "the application handles it";
  EXPECT_FALSE(state(ID_APP_EXIT) & MF_GRAYED);
  EXPECT_TRUE(state(ID_CMD_CHECKED) & MF_CHECKED);
  EXPECT_TRUE(state(ID_VIEW_STATUS_BAR) & MF_CHECKED);

  // The status-bar toggle hides the bar, the view takes its place, and
  // the next menu shows the item unchecked.
  frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
  frame->SendMessage(WM_COMMAND, ID_CMD_CHECKED, 0);
  open_menu();
  EXPECT_FALSE(state(ID_VIEW_STATUS_BAR) & MF_CHECKED);
  EXPECT_FALSE(state(ID_CMD_CHECKED) & MF_CHECKED);
  CRect client, viewRect;
  frame->GetClientRect(&client);
  frame->GetActiveView()->GetWindowRect(&viewRect);
  EXPECT_EQ(viewRect.Height(), client.Height());
}

TEST_F(DocTemplateTest, StatusBarShowsMenuPromptsAndReadyWhenTheMenuCloses) {
  CDocument* doc = tmpl->OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  CTestFrame* frame = FrameOf(doc);
  HMENU file = ::GetSubMenu(::GetMenu(frame->m_hWnd), 0);
  CStatusBar* bar = frame->GetStatusBar();
  ASSERT_NE(bar, nullptr);
  auto select = [&](UINT id, UINT flags, HMENU menu) {
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(id, flags), reinterpret_cast<LPARAM>(menu));
    return bar->GetPaneText(0);
  };
  // The prompt is the part of the command's string before its '\n'.
  EXPECT_STREQ(select(ID_CMD_HANDLED, MF_STRING, file), "Does the handled thing");
  EXPECT_STREQ(select(ID_CMD_CHECKED, MF_STRING, file), "Toggles the checked thing");
  EXPECT_STREQ(select(ID_CMD_UNHANDLED, MF_STRING, file), "");
  EXPECT_STREQ(select(0, 0xFFFF, nullptr), "Ready");
}

TEST_F(DocTemplateTest, FrameAcceleratorsTurnKeysIntoCommands) {
  CDocument* doc = tmpl->OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  CTestFrame* frame = FrameOf(doc);
  PumpPending();
  HandlerLog().clear();
  pb::headless::KeyPress(plat::user::IdFromWindow(frame->m_hWnd), 'K', plat::drv::kModControl);
  PumpPending();
  EXPECT_EQ(HandlerLog(), std::vector<std::string>{"frame:106"});
}

TEST_F(DocTemplateTest, ClosingTheFrameClosesTheDocument) {
  CDocument* doc = tmpl->OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  CTestFrame* frame = FrameOf(doc);
  HWND h = frame->m_hWnd;
  HWND view = frame->GetActiveView()->m_hWnd;
  frame->SendMessage(WM_CLOSE);
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_FALSE(::IsWindow(view));
  EXPECT_EQ(CTestDoc::destroyed, 1);
  EXPECT_EQ(tmpl->GetFirstDocPosition(), nullptr);
}

TEST_F(DocTemplateTest, FileNewOpensFromTheFirstTemplate) {
  // The application owns what it is given; this template stays with it.
  auto* owned = new CMultiDocTemplate(IDR_TESTDOC, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame),
                                      RUNTIME_CLASS(CTestView));
  if (theTestApp.GetDocTemplateCount() == 0) theTestApp.AddDocTemplate(owned);
  else delete owned;
  CDocTemplate* first = theTestApp.GetDocTemplate(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetFirstDocPosition(), nullptr);
  theTestApp.OnFileNew();
  POSITION pos = first->GetFirstDocPosition();
  ASSERT_NE(pos, nullptr);
  CDocument* doc = first->GetNextDoc(pos);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(FrameOf(doc)->IsWindowVisible());
}

TEST_F(DocTemplateTest, SingleDocumentFrameIsTheMainWindowAndEndsTheProgram) {
  CSingleDocTemplate sdi(IDR_TESTDOC, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CTestView));
  theTestApp.m_nCmdShow = SW_SHOWMINNOACTIVE;  // started minimised
  CDocument* doc = sdi.OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  CTestFrame* frame = FrameOf(doc);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(theTestApp.m_pMainWnd, frame);
  EXPECT_EQ(AfxGetMainWnd(), frame);
  EXPECT_TRUE(frame->IsIconic()) << "the start-up show command applies to the first frame";
  EXPECT_EQ(theTestApp.m_nCmdShow, -1) << "and only to it";
  // One document at a time, titled with the document name alone.
  EXPECT_STREQ(doc->GetTitle(), "Doc");
  EXPECT_STREQ(Caption(frame), "TestApp - Doc");
  EXPECT_EQ(sdi.OpenDocumentFile(nullptr), doc);

  // Exit reaches the application through the frame; the main window
  // closes and the program's loop is told to end.
  HWND h = frame->m_hWnd;
  frame->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(theTestApp.m_pMainWnd, nullptr);
  EXPECT_EQ(CTestDoc::destroyed, 1);
  MSG msg;
  ASSERT_TRUE(::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

// The main window's class is the application title, so that another copy
// finds it with FindWindow: a frame keeps the class its PreCreateWindow
// names, and still shows its template's icon.
class CNamedClassFrame : public CTestFrame {
  DECLARE_DYNCREATE(CNamedClassFrame)

 public:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    cs.lpszClass = theTestApp.m_pszAppName;
    return CTestFrame::PreCreateWindow(cs);
  }
};
IMPLEMENT_DYNCREATE(CNamedClassFrame, CTestFrame)

TEST_F(DocTemplateTest, FrameKeepsTheClassItsProgramNamesAndShowsTheTemplateIcon) {
  // The program's class: the framework's frame class under the title.
  WNDCLASS wc{};
  ASSERT_TRUE(::GetClassInfo(AfxGetInstanceHandle(), "AfxFrameOrView", &wc));
  wc.lpszClassName = theTestApp.m_pszAppName;
  ::UnregisterClass(wc.lpszClassName, AfxGetInstanceHandle());
  ASSERT_NE(::RegisterClass(&wc), 0);

  CSingleDocTemplate sdi(IDR_TESTDOC, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CNamedClassFrame),
                         RUNTIME_CLASS(CTestView));
  CDocument* doc = sdi.OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  CTestFrame* frame = FrameOf(doc);
  EXPECT_EQ(::FindWindow("TestApp", nullptr), frame->m_hWnd);
  HICON icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_TESTDOC));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(reinterpret_cast<HICON>(::GetClassLong(frame->m_hWnd, GCL_HICON)), icon);

  // A frame on the framework's own class gets one that shows its icon.
  CDocument* read = tmpl->OpenDocumentFile(nullptr);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(reinterpret_cast<HICON>(::GetClassLong(FrameOf(read)->m_hWnd, GCL_HICON)), icon);
  char cls[80] = "";
  ::GetClassName(FrameOf(read)->m_hWnd, cls, sizeof cls);
  EXPECT_STRNE(cls, "TestApp");

  sdi.CloseAllDocuments(TRUE);
  PumpPending();  // the main window's end posted the quit; it goes here
  ::UnregisterClass("TestApp", AfxGetInstanceHandle());
}

}  // namespace
