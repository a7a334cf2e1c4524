// The control's window: waiting for it, the page it stands in, and what waits for it.

#include <windows.h>

#include <oleauto.h>

#include "media/ControlMessages.h"
#include "tests/windows/control/ControlFixture.h"

namespace norix::test {
namespace {

class TheWindow : public ControlTest {
  protected:
    void Load(const wchar_t* name, const wchar_t* text) {
        VARIANT value;
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(text);
        EXPECT_EQ(Control().LoadProperty(*CNorixSDKCtrl::Table().Find(name), value), S_OK);
        SysFreeString(value.bstrVal);
    }
    /// What the thread was told to end with; -1: it was not.
    static int TakeQuit() {
        MSG message = {};
        return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) ? static_cast<int>(message.wParam)
                                                                            : -1;
    }
};

TEST_F(TheWindow, IsWaitedForWhileMessagesAreDispatched) {
    EnableLog();
    FakeSite site;
    Create(false);
    SetSite(&site);
    Texts order;
    HostWindow container([&](UINT message) {
        order.push_back("message " + std::to_string(message - WM_APP));
        EXPECT_TRUE(message != WM_APP + 2 || Control().CreateHiddenWindow());
    });
    for (UINT i = 1; i <= 3; ++i)
        PostMessageW(container.Handle(), WM_APP + i, 0x11, 0x22);
    log.Clear();
    EXPECT_TRUE(Control().WaitForWindowCreation());
    EXPECT_TRUE(Control().HasWindow());
    EXPECT_EQ(order, (Texts{"message 1", "message 2"}));  // the third is the host's again
    EXPECT_EQ(log.Messages().front(),
              "CNorixSDKCtrl::WaitForWindowCreation(), PumpMessage(id=0x00008001, "
              "wParam=0x00000011, lParam=0x00000022)");
    log.Clear();
    EXPECT_TRUE(Control().WaitForWindowCreation());  // there is nothing to wait for any more
    EXPECT_EQ(log.Messages(), Texts());
    PumpMessages();
    EXPECT_EQ(order.size(), 3u);
    SetSite(nullptr);
}

TEST_F(TheWindow, IsWaitedForByWhatNeedsIt) {
    const struct {
        const char* what;
        void (*use)(CNorixSDKCtrl& control);
    } needy[] = {
        {"Connect", [](CNorixSDKCtrl& control) { control.Connect(); }},
        {"Disconnect", [](CNorixSDKCtrl& control) { control.Disconnect(); }},
        {"MotionEditMode", [](CNorixSDKCtrl& control) { control.OnMotionEditModeChanged(); }},
        {"EnableAudioControl", [](CNorixSDKCtrl& control) { control.OnEnableAudioControlChanged(); }},
        {"MagicCode", [](CNorixSDKCtrl& control) { control.OnMagicCodeChanged(); }},
    };
    for (const auto& need : needy) {
        FakeSite site;
        auto* control = new CNorixSDKCtrl();
        EXPECT_EQ(control->Embedding().SetClientSite(&site), S_OK);
        HostWindow container([&](UINT) { EXPECT_TRUE(control->CreateHiddenWindow()); });
        PostMessageW(container.Handle(), WM_APP, 0, 0);
        need.use(*control);
        EXPECT_TRUE(control->HasWindow()) << need.what;
        EXPECT_EQ(control->Embedding().SetClientSite(nullptr), S_OK);
        EXPECT_EQ(control->Release(), 0u);
    }
}

TEST_F(TheWindow, IsNotMadeOnceTheContainerHasLetGo) {
    Create(false);
    FakeSite site;
    SetSite(&site);
    SetSite(nullptr);
    EXPECT_FALSE(Control().WaitForWindowCreation());
    EXPECT_EQ(Control().Connect(), -1);
    EXPECT_FALSE(Control().HasWindow());
}

TEST_F(TheWindow, IsNotWaitedForWhenTheProgramEnds) {
    FakeSite site;
    Create(false);
    SetSite(&site);
    PostQuitMessage(7);
    EXPECT_EQ(Control().Connect(), -1);
    EXPECT_EQ(TakeQuit(), 7);  // the host's own loop still hears of it
    PostQuitMessage(8);
    EXPECT_EQ(Control().Disconnect(), 0);
    EXPECT_EQ(TakeQuit(), 8);
    PostQuitMessage(9);
    EXPECT_EQ(Put(L"MagicCode", L"x"), S_OK);
    EXPECT_EQ(TakeQuit(), 9);
    EXPECT_EQ(Host().Events(), Texts());
    SetSite(nullptr);
}

// ---- The page

TEST_F(TheWindow, TakesTheCameraFromThePage) {
    Microsoft::WRL::ComPtr<IMoniker> document;
    ASSERT_EQ(CreateItemMoniker(L"!", L"Sheet1", &document), S_OK);
    const std::wstring longHost(259, L'h');
    const std::wstring longer = L"http://" + longHost + L"h/";
    const std::wstring longest = L"http://" + longHost + L"/";
    struct Case {
        const char* what;
        FakeSite site;
        std::wstring server;
        long httpPort;
        bool known;
        std::string log;  // of the browser's line
        bool ready = true;
    } cases[] = {
        {"no moniker", FakeSite(), L"preset", 80, false, ""},
        {"http", FakeSite(L"http://camera.example/view.html"), L"camera.example", 80, true,
         "scheme=http, host=camera.example, port=80"},
        {"http with port", FakeSite(L"http://192.0.2.4:8080/"), L"192.0.2.4", 8080, true,
         "scheme=http, host=192.0.2.4, port=8080"},
        {"https", FakeSite(L"https://camera.example/"), L"camera.example", 80, true,
         "scheme=https, host=camera.example, port=443"},
        {"https with port", FakeSite(L"https://camera.example:8443/"), L"camera.example", 80, true,
         "scheme=https, host=camera.example, port=8443"},
        {"credentials and query", FakeSite(L"http://user:word@camera.example:81/a?b=c#d"), L"camera.example",
         81, true, "scheme=http, host=camera.example, port=81"},
        {"a local page", FakeSite(L"file:///C:/pages/view.html"), L"preset", 80, false, ""},
        {"the longest host", FakeSite(longest.c_str()), longHost, 80, true, "scheme=http, host=hhh"},
        {"no address at all", FakeSite(document.Get()), L"preset", 80, false, "", false},
        {"a host that is too long", FakeSite(longer.c_str()), L"preset", 80, false, "", false},
    };
    EnableLog();
    for (Case& c : cases) {
        log.Clear();
        auto* control = new CNorixSDKCtrl();
        control->Properties().serverIP = L"preset";
        EXPECT_EQ(control->Embedding().SetClientSite(&c.site), S_OK);
        EXPECT_TRUE(control->CreateHiddenWindow()) << c.what;
        EXPECT_EQ(control->Properties().serverIP, c.server) << c.what;
        EXPECT_EQ(control->Properties().httpPort, c.httpPort) << c.what;
        EXPECT_EQ(control->Page().has_value(), c.known) << c.what;
        EXPECT_EQ(log.Has("CNorixSDKCtrl::OnCreate() browser: " + c.log), c.known) << c.what;
        if (!c.ready) PostQuitMessage(1);  // it would wait for ever: the window never counts as created
        EXPECT_EQ(control->WaitForWindowCreation(), c.ready) << c.what;
        EXPECT_EQ(TakeQuit(), c.ready ? -1 : 1);
        EXPECT_EQ(control->Embedding().SetClientSite(nullptr), S_OK);
        EXPECT_EQ(control->Release(), 0u);
    }
}

TEST_F(TheWindow, ConnectsByItselfInAPage) {
    FakeSite site(L"http://127.0.0.1:9/view.html");
    Create(false);
    SetSite(&site);
    ASSERT_TRUE(Control().CreateHiddenWindow());
    EXPECT_FALSE(StopTimer(kTimerAutoConnect));  // only when it is asked to
    Put(L"MagicCode", L"anything");
    EXPECT_EQ(Get(L"MagicCode"), "\"anything\"");
    Put(L"ClientSettingMode", 1);
    Tick(kTimerAutoConnect);
    EXPECT_EQ(Host().Take(), Texts());
    EXPECT_TRUE(StopTimer(kTimerAutoConnect));  // the tick does not stop it
    Put(L"MagicCode", L"anything");
    Put(L"ClientSettingMode", 0L);
    Tick(kTimerAutoConnect);
    EXPECT_EQ(Host().Take(), Texts{"OnConnStatus(0s)"});
    EXPECT_FALSE(StopTimer(kTimerAutoConnect));  // connecting does
    Control().Disconnect();
    SetSite(nullptr);
}

TEST_F(TheWindow, DoesNotConnectByItselfElsewhere) {
    Create();
    Put(L"MagicCode", L"anything");
    EXPECT_FALSE(StopTimer(kTimerAutoConnect));
    Tick(kTimerAutoConnect);
    EXPECT_EQ(Host().Take(), Texts());
}

// ---- Properties that are loaded before there is a window

TEST_F(TheWindow, LoadedPropertiesActWhenItIsThere) {
    FakeSite site(L"http://camera.example/view.html");
    Create(false);
    SetSite(&site);
    Load(L"MagicCode", L"anything");  // would wait for the window for ever
    Load(L"EnableAudioControl", L"1");
    Load(L"ConnectionTimeout", L"1");
    EXPECT_EQ(Get(L"MagicCode"), "\"anything\"");
    EXPECT_EQ(Get(L"ConnectionTimeout"), "1000");  // needs no window: at once
    ASSERT_TRUE(Control().CreateHiddenWindow());
    EXPECT_TRUE(StopTimer(kTimerAutoConnect));
    Control().DestroyWindow();
    ASSERT_TRUE(Control().CreateHiddenWindow());
    EXPECT_FALSE(StopTimer(kTimerAutoConnect));  // once
    Load(L"MagicCode", L"later");
    EXPECT_TRUE(StopTimer(kTimerAutoConnect));  // with a window: at once
    SetSite(nullptr);
}

TEST_F(TheWindow, LoadingLeavesTheControlUnmodified) {
    FakeSite site;
    Create(false);
    SetSite(&site);
    Load(L"MagicCode", L"anything");
    Control().SetModifiedFlag(false);  // as loading ends
    ASSERT_TRUE(Control().CreateHiddenWindow());
    EXPECT_FALSE(Control().IsModified()) << "the container would save what it has just loaded";
    SetSite(nullptr);
}

// ---- Messages of the system

TEST_F(TheWindow, PassesOnWhatWorkersHaveToKnow) {
    Create(false);
    CCtrlParam& param = Control().Session().param;
    EXPECT_EQ(param.window.Get(), nullptr);
    ASSERT_TRUE(Control().CreateHiddenWindow());
    EXPECT_EQ(param.window.Get(), Window());
    param.displayChanged.Set(false);
    Send(WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600));
    EXPECT_TRUE(param.displayChanged.Get());
    EXPECT_EQ(Send(WM_GETDLGCODE) & DLGC_WANTARROWS, DLGC_WANTARROWS);
    Control().DestroyWindow();
    EXPECT_EQ(param.window.Get(), nullptr);  // the system may give its number to another window
}

}  // namespace
}  // namespace norix::test
