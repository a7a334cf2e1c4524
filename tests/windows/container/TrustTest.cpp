// What a page may do with the control, in a container that scripts its zone, its page and its user.

#include <winsock2.h>  // before windows.h

#include <objsafe.h>

#include <algorithm>
#include <atomic>

#include "samples/host/Values.h"
#include "tests/support/WebServer.h"
#include "tests/windows/container/ContainerTest.h"
#include "tests/windows/container/LiveCamera.h"
#include "tests/windows/util/PrivateHives.h"
#include "ui/resource.h"

namespace {

constexpr char kCamera[] = "127.0.0.1";
constexpr char kStranger[] = "127.0.0.2";
constexpr wchar_t kPage[] = L"http://www.example/live";

// The user: answers the questions of this process on a thread of its own, and counts them.
class User {
  public:
    User() : thread_([this] { Watch(); }) {}
    ~User() {
        stop_.Set();
        thread_.join();
    }
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    std::atomic<bool> saysYes{false};
    std::atomic<int> questions{0};
    std::atomic<int> signIns{0};

    std::string ShownPage() {
        const std::lock_guard<std::mutex> lock(lock_);
        return shownPage_;
    }

  private:
    void Watch() {
        while (!stop_.Wait(10)) {
            HWND box = nullptr;
            while ((box = FindWindowExW(nullptr, box, L"#32770", nullptr)) != nullptr) {
                DWORD process = 0;
                GetWindowThreadProcessId(box, &process);
                if (process != GetCurrentProcessId() || !IsWindowVisible(box) || box == last_) continue;
                last_ = box;
                Answer(box);
            }
        }
    }
    void Answer(HWND box) {
        if (GetDlgItem(box, IDC_AUTHENTICATION_USER) == nullptr) {
            ++questions;
            PostMessageW(box, WM_COMMAND, saysYes ? IDYES : IDNO, 0);
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);  // what a box to pick a folder understands
            return;
        }
        char page[256] = {};
        GetDlgItemTextA(box, IDC_AUTHENTICATION_PAGE, page, sizeof page);
        {
            const std::lock_guard<std::mutex> lock(lock_);
            shownPage_ = page;
        }
        SetDlgItemTextW(box, IDC_AUTHENTICATION_USER, L"eva");
        SetDlgItemTextW(box, IDC_AUTHENTICATION_PASSWORD, L"Okapi-4712");
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        ++signIns;
    }

    util::Event stop_{util::Event::Kind::kManualReset};
    HWND last_ = nullptr;  // the watching thread's
    std::mutex lock_;
    std::string shownPage_;  // guarded by lock_
    std::thread thread_;
};

std::string PathOf(const std::string& request) {
    const std::size_t begin = request.find(' ') + 1;
    return request.substr(begin, request.find(' ', begin) - begin);
}

class Trust : public ContainerTest {
  protected:
    // A page as an Internet browser shows it.
    void BeInPage(const wchar_t* page = kPage, DWORD zone = URLZONE_INTERNET) {
        site.page = page;
        site.offersManager = true;
        site.manager.zone = zone;
    }
    void Show() {
        ASSERT_NO_FATAL_FAILURE(CreateInSite());
        ASSERT_NO_FATAL_FAILURE(DoVerb(OLEIVERB_INPLACEACTIVATE));
        Set(L"HttpPort", static_cast<long>(stranger.Port()));
        Set(L"VideoProtocol", 2L);
        Set(L"ConnectionTimeout", 1000L);
    }
    void End() {
        CloseControl();
        ReleaseControl();
        object.Reset();
    }
    static _variant_t Text(const std::string& text) { return std::wstring(text.begin(), text.end()).c_str(); }
    void Set(const wchar_t* name, long value) { SetProperty(Automation(), name, value); }
    void Set(const wchar_t* name, const std::string& value) { SetProperty(Automation(), name, Text(value)); }
    std::string Get(const wchar_t* name) {
        const _bstr_t value(GetProperty(Automation(), name));
        return ToUtf8({static_cast<const wchar_t*>(value), value.length()});
    }
    std::string Command(const char* host, const char* verb = "GET", const char* path = "/x") {
        const _bstr_t reply(
            CallMethod(Automation(), L"HttpCommand", {Text(verb), Text(host), Text(path), true}));
        return ToUtf8({static_cast<const wchar_t*>(reply), reply.length()});
    }
    // The reply and how often the user was asked.
    std::pair<std::string, int> Ask(const char* host) {
        const int before = user.questions;
        const std::string reply = Command(host);
        return {reply, user.questions - before};
    }
    // Connects and waits for how it ends; says how often the user was asked.
    int ConnectTo(const std::string& streamUri) {
        const int before = user.questions;
        Set(L"StreamUri", streamUri);
        Connect();
        // 4 is followed by what becomes of it.
        EXPECT_TRUE(PumpUntil([&] { return Get(L"ConnectStatus").find_first_of("04") == std::string::npos; },
                              20'000));
        Disconnect();
        return user.questions - before;
    }
    std::string Address(const char* host) const {
        return std::string(host) + ":" + std::to_string(stranger.Port());
    }
    long Connect() { return CallMethod(Automation(), L"Connect"); }
    void Disconnect() { CallMethod(Automation(), L"Disconnect"); }

    util::test::PrivateHives hives;
    User user;
    WebServer stranger{kStranger, 0, [](const std::string& request) {
                           return PathOf(request) == "/x" ? HttpReply("200 OK", "", "hello")
                                                          : Challenge(request);
                       }};
};

using Reply = std::pair<std::string, int>;
const Reply kReached{"hello", 0};
const Reply kReachedWhenAsked{"hello", 1};
const Reply kRefused{"Error", 0};
const Reply kRefusedWhenAsked{"Error", 1};

TEST_F(Trust, ProgramsAndTrustedPagesReachWhomTheyWant) {
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_EQ(Ask(kStranger), kReached) << "a program";
    End();
    for (const DWORD zone : {URLZONE_TRUSTED, URLZONE_INTRANET}) {
        BeInPage(kPage, zone);
        ASSERT_NO_FATAL_FAILURE(Show());
        EXPECT_EQ(Ask(kStranger), kReached) << "zone " << zone;
        End();
    }
}

TEST_F(Trust, OtherPagesAskForEachTargetOnce) {
    BeInPage();
    ASSERT_NO_FATAL_FAILURE(Show());
    IgnoreCalls();
    EXPECT_EQ(Ask(kStranger), kRefusedWhenAsked);
    const auto calls = log.Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "frame.EnableModeless"), 2)
        << "before and after the box";
    EXPECT_EQ(Ask(kStranger), kRefused) << "the answer is remembered";
    EXPECT_EQ(Connect(), -1);
    Set(L"ServerIP", kStranger);
    EXPECT_EQ(Connect(), -1);
    EXPECT_TRUE(stranger.Take().empty());
    End();
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_EQ(Ask(kStranger), kRefused) << "by the next control of the page, too";
    End();

    user.saysYes = true;
    BeInPage(L"http://other.example/");
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_EQ(Ask(kStranger), kReachedWhenAsked) << "another page's affair";
    EXPECT_EQ(Ask(kStranger), kReached);
    End();
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_EQ(Ask(kStranger), kReached);
    EXPECT_EQ(Ask("localhost"), (Reply{"Error", 1})) << "a name is asked about as well; nobody listens there";
}

TEST_F(Trust, ItsOwnHostAndTheAdministratorsListNeedNoQuestion) {
    BeInPage((L"http://127.0.0.2:" + std::to_wstring(stranger.Port()) + L"/live").c_str());
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_EQ(Ask(kStranger), kReached);
    EXPECT_EQ(Ask(kCamera), kRefusedWhenAsked);
    End();

    constexpr wchar_t kList[] = L"Software\\KEST\\NorixSDK\\PageTargets";
    hives.Store(HKEY_LOCAL_MACHINE, kList, L"www.example", std::wstring(L"127.0.0.2/32"));
    BeInPage();
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_EQ(Ask(kStranger), kReached);
    EXPECT_EQ(Ask(kCamera), kRefusedWhenAsked);
}

TEST_F(Trust, WhatCannotBeReadIsNotTrusted) {
    site.offersManager = true;
    site.manager.readable = false;
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_EQ(Ask(kStranger), kRefusedWhenAsked) << "a browser that says nothing of its page";
    EXPECT_EQ(Ask(kStranger), kRefused) << "nothing is kept for unknown pages but while they last";
    End();
    BeInPage(L"file:///C:/Users/eva/Downloads/live.html", URLZONE_LOCAL_MACHINE);
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_EQ(Ask(kStranger), kRefusedWhenAsked) << "a page that was opened as a file";
    End();

    site.page.clear();
    site.offersManager = false;
    ASSERT_NO_FATAL_FAILURE(Show());
    ComPtr<IObjectSafety> safety;
    ASSERT_EQ(object.CopyTo(IID_IObjectSafety, reinterpret_cast<void**>(safety.GetAddressOf())), S_OK);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                                INTERFACESAFE_FOR_UNTRUSTED_CALLER),
              S_OK);
    EXPECT_EQ(Ask(kStranger), kRefusedWhenAsked) << "strangers' scripts";
}

// A camera, on the page's own host, that sends on to the stranger or names a multicast group.
TEST_F(Trust, WhatACameraNamesIsAskedForLikeItsOwnAddress) {
    WebServer camera(kCamera, stranger.Port(), [this](const std::string& request) {
        const std::string location = "://" + Address(kStranger) + "/x\r\n";
        if (request.starts_with("GET")) return HttpReply("302 Found", "Location: http" + location, "");
        if (request.find("/moved") != std::string::npos)
            return RtspReply(request, "302 Moved", "Location: rtsp" + location);
        return RtspReply(request, "200 OK", "Content-Type: application/sdp\r\n",
                         "v=0\r\ns=x\r\nm=video 5004 RTP/AVP 96\r\nc=IN IP4 239.255.17.9\r\n"
                         "a=rtpmap:96 H264/90000\r\na=control:track1\r\n");
    });
    BeInPage((L"http://127.0.0.1:" + std::to_wstring(stranger.Port()) + L"/live").c_str());
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_NE(Command(kCamera), "hello");
    EXPECT_EQ(ConnectTo("rtsp://" + Address(kCamera) + "/moved"), 0);
    EXPECT_TRUE(stranger.Take().empty()) << "a redirection asks nobody";

    const auto asksForGroups = [&] {
        camera.Take();
        const int asked = ConnectTo("rtsp://" + Address(kCamera) + "/groups");
        const auto requests = camera.Take();
        const bool setUp = std::any_of(requests.begin(), requests.end(), [](const std::string& request) {
            return request.starts_with("SETUP");
        });
        return std::pair{asked, setUp};
    };
    EXPECT_EQ(asksForGroups(), (std::pair{1, false})) << "whatever VideoProtocol says";
    EXPECT_EQ(asksForGroups(), (std::pair{0, false}));
    End();
    BeInPage((L"http://127.0.0.1:" + std::to_wstring(stranger.Port() ^ 1) + L"/other").c_str());
    user.saysYes = true;
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_EQ(Ask(kStranger), kReachedWhenAsked);
    EXPECT_EQ(Command(kCamera), "hello") << "where the page may go, a camera may send it";
    EXPECT_EQ(asksForGroups().first, 1);
    EXPECT_EQ(asksForGroups().first, 0);
}

// ---- Sign-ins

// A camera that wants a sign-in and, where the path says so, sends on to the stranger.
class SignIns : public Trust {
  protected:
    std::string AnswerOfCamera(const std::string& request) {
        const std::string path = PathOf(request);
        if (path.starts_with("rtsp://")) {
            return RtspReply(request, "302 Moved",
                             "Location: rtsp://127.0.0.2:" + std::to_string(stranger.Port()) + "/stolen\r\n");
        }
        if (request.find("\r\nAuthorization: ") == std::string::npos) return Challenge(request);
        if (!path.starts_with("/to/")) return HttpReply("200 OK", "", "ok");
        return HttpReply(path.substr(4, 3) + " Elsewhere",
                         "Location: http://127.0.0.2:" + std::to_string(stranger.Port()) + "/stolen\r\n", "");
    }
    // Connects, is refused, and signs in by the dialog.
    void SignInByDialog() {
        Set(L"ServerIP", kCamera);
        Connect();
        ASSERT_TRUE(PumpUntil([&] { return user.signIns > 0; }, 20'000));
        Set(L"ShowUserAuthenticationDialog", 0L);
        camera.Take();
        ASSERT_TRUE(PumpUntil(
            [&] {
                const auto requests = camera.Take();
                return std::any_of(requests.begin(), requests.end(), [](const std::string& request) {
                    return request.find("\r\nAuthorization: ") != std::string::npos;
                });
            },
            20'000))
            << "the camera itself is told who asks";
        Disconnect();
    }
    // Fails when the stranger has been told who asks; says how many requests it got.
    std::size_t TellsTheStrangerNothing() {
        const auto requests = stranger.Take();
        for (const std::string& request : requests) {
            EXPECT_EQ(request.find("\r\nAuthorization:"), std::string::npos) << request;
            EXPECT_EQ(request.find("UsernameToken"), std::string::npos) << request;
            EXPECT_EQ(request.find("4712"), std::string::npos) << request;
        }
        return requests.size();
    }
    void TryToStealIt() {
        const std::string port = std::to_string(stranger.Port());
        const auto connectTo = [&](const wchar_t* property, const std::string& address) {
            Set(property, address);
            Connect();
            PumpUntil([&] { return stranger.WasAsked(); }, 10'000);
            PumpUntil([&] { return false; }, 150);  // for what it may be told when it asks who
            Disconnect();
            Set(property, "");
            Set(L"ServerIP", kCamera);
        };
        for (int round = 0; round < 4; ++round) {
            Command(kStranger, "GET", "/steal");
            Command(kStranger, "POST", "/steal?a=b");
            EXPECT_GT(TellsTheStrangerNothing(), 0u) << "HttpCommand";
            for (const char* status : {"301", "302", "303", "307", "308"}) {
                Command(kCamera, "GET", (std::string("/to/") + status).c_str());
                EXPECT_GT(TellsTheStrangerNothing(), 0u) << status;
                Command(kCamera, "POST", (std::string("/to/") + status + "?secret=body").c_str());
                for (const std::string& request : stranger.Take()) {
                    EXPECT_TRUE(request.starts_with("GET /stolen HTTP/")) << request;
                    EXPECT_EQ(request.find("secret"), std::string::npos) << request;
                    EXPECT_EQ(request.find("\r\nContent-Type:"), std::string::npos) << request;
                    EXPECT_EQ(request.find("\r\nAuthorization:"), std::string::npos) << request;
                }
            }
            connectTo(L"StreamUri", "rtsp://127.0.0.2:" + port + "/stream");
            EXPECT_GT(TellsTheStrangerNothing(), 0u) << "StreamUri";
            connectTo(L"StreamUri", "rtsp://eva:Okapi-4712@127.0.0.1:" + port + "/stream");
            EXPECT_GT(TellsTheStrangerNothing(), 0u) << "an RTSP redirection";
            connectTo(L"MediaServiceUri", "http://127.0.0.2:" + port + "/onvif/media");
            EXPECT_GT(TellsTheStrangerNothing(), 0u) << "MediaServiceUri";
            connectTo(L"ServerIP", kStranger);
            EXPECT_GT(TellsTheStrangerNothing(), 0u) << "ServerIP";
        }
    }

    WebServer camera{kCamera, stranger.Port(),
                     [this](const std::string& request) { return AnswerOfCamera(request); }};
};

TEST_F(SignIns, OfAProgramsUserStayWithTheCamera) {
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_NO_FATAL_FAILURE(SignInByDialog());
    EXPECT_EQ(Get(L"username"), "eva");
    EXPECT_EQ(Get(L"password"), "Okapi-4712") << "a program may know its user's password";
    TryToStealIt();
    // What the program says itself goes where the program says.
    Set(L"username", "host");
    Set(L"password", "own");
    Command(kStranger, "GET", "/steal");
    const auto requests = stranger.Take();
    EXPECT_NE(requests.back().find("\r\nAuthorization: Basic aG9zdDpvd24="), std::string::npos);
}

TEST_F(SignIns, OfAPagesUserStayWithTheCameraAndOutOfSight) {
    BeInPage();
    user.saysYes = true;
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_NO_FATAL_FAILURE(SignInByDialog());
    EXPECT_EQ(user.ShownPage(), "http://www.example:80");
    EXPECT_EQ(Get(L"username"), "");
    EXPECT_EQ(Get(L"password"), "");
    TryToStealIt();
}

// Neither a program's password nor a page's goes in clear to whoever answers in the camera's place.
TEST_F(Trust, AServerThatOnceTookDigestGetsNoBasic) {
    for (const bool inPage : {false, true}) {
        std::atomic<bool> asksForDigest{true};
        WebServer camera(kCamera, 0, [&](const std::string& request) {
            const bool signedIn = request.find("\r\nAuthorization: ") != std::string::npos;
            if (signedIn) return HttpReply("200 OK", "", "ok");
            return HttpReply("401 Unauthorized",
                             asksForDigest ? "WWW-Authenticate: Digest realm=\"x\", nonce=\"n\"\r\n"
                                           : "WWW-Authenticate: Basic realm=\"x\"\r\n",
                             "");
        });
        if (inPage) BeInPage((L"http://127.0.0.1:" + std::to_wstring(camera.Port()) + L"/").c_str());
        ASSERT_NO_FATAL_FAILURE(Show());
        Set(L"HttpPort", static_cast<long>(camera.Port()));
        Set(L"username", "eva");
        Set(L"password", "Okapi-4712");
        EXPECT_EQ(Command(kCamera), "ok");
        camera.Take();
        asksForDigest = false;
        EXPECT_NE(Command(kCamera), "ok");
        const auto requests = camera.Take();
        EXPECT_FALSE(requests.empty());
        for (const std::string& request : requests)
            EXPECT_EQ(request.find("\r\nAuthorization:"), std::string::npos) << request;
        End();
    }
}

TEST_F(Trust, SavedAddressesCarryNoPassword) {
    ASSERT_NO_FATAL_FAILURE(Show());
    Set(L"StreamUri", "rtsp://eva:Okapi-4712@cam.example/live?a=b");
    Set(L"MediaServiceUri", "http://eva:Oka/pi-4712@cam.example/onvif");
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    ASSERT_EQ(Query<IPersistStreamInit>()->Save(stream.Get(), FALSE), S_OK);
    EXPECT_EQ(Get(L"StreamUri"), "rtsp://eva:Okapi-4712@cam.example/live?a=b") << "the host's own stays";
    End();
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_EQ(stream->Seek({}, STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(Query<IPersistStreamInit>()->Load(stream.Get()), S_OK);
    EXPECT_EQ(Get(L"StreamUri"), "rtsp://eva@cam.example/live?a=b");
    EXPECT_EQ(Get(L"MediaServiceUri"), "http://eva@cam.example/onvif");
}

TEST_F(Trust, APageFillsTheScreenOnlyAfterInput) {
    HWND window = nullptr;
    const auto fillsTheScreen = [&] {
        CallMethod(Automation(), L"PreviewFullScreen", {true});
        RECT place{};
        GetWindowRect(window, &place);
        return place.right - place.left >= GetSystemMetrics(SM_CXSCREEN);
    };
    BeInPage();
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_EQ(Query<IOleInPlaceObject>()->GetWindow(&window), S_OK);
    EXPECT_FALSE(fillsTheScreen());
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_TRUE(fillsTheScreen());
    CallMethod(Automation(), L"PreviewFullScreen", {false});
}

// ---- What is kept

TEST_F(Trust, APageRecordsIntoThePickedFolderOnly) {
    const LiveCamera camera;
    const TemporaryFolder picked(L"picked"), other(L"other");
    EventRecorder host;
    const auto heard = [&](const char* event) { return std::ranges::count(host.events, event) != 0; };
    const auto record = [&] { return static_cast<long>(CallMethod(Automation(), L"StartRecording", {1L})); };
    hives.Store(HKEY_LOCAL_MACHINE, L"Software\\KEST\\NorixSDK\\PageTargets", L"www.example",
                std::wstring(L"127.0.0.1/32"));
    BeInPage();
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_EQ(host.Advise(object.Get()), S_OK);
    camera.Connect(Automation());
    SetProperty(Automation(), L"RecordVideoPath", other.Path().c_str());
    EXPECT_EQ(record(), S_OK) << "what comes of it is told by the status";
    EXPECT_EQ(user.questions, 1) << "nothing was picked";
    EXPECT_TRUE(heard("OnRecordStatus(5)"));
    EXPECT_FALSE(PumpUntil([&] { return heard("OnRecordStatus(3)"); }, 500));
    CallMethod(Automation(), L"SaveSnapShot", {other.Path().c_str(), L"snapshot", false});
    EXPECT_EQ(user.questions, 2) << "for a picture, too";

    hives.Store(HKEY_CURRENT_USER, L"Software\\Norix\\Pages\\http://www.example:80", L"Folder",
                picked.Path().wstring());
    EXPECT_EQ(record(), S_OK);
    EXPECT_TRUE(PumpUntil([&] { return heard("OnRecordStatus(6)"); })) << "outside of it";
    SetProperty(Automation(), L"RecordVideoPath", L"");
    EXPECT_TRUE(PumpUntil([&] { return heard("OnRecordStatus(1)"); }));
    CallMethod(Automation(), L"Disconnect");
    EXPECT_EQ(picked.Files().size(), 1u);
    EXPECT_TRUE(other.Files().empty());
    host.Unadvise();
}

TEST_F(Trust, APagesClientValuesAreItsOwnAndBounded) {
    const auto put = [&](const wchar_t* name, const std::wstring& value) {
        CallMethod(Automation(), L"SetClientReg", {L"M", 1L, name, value.c_str()});
    };
    const auto get = [&](const wchar_t* name) {
        return std::wstring(_bstr_t(CallMethod(Automation(), L"GetClientReg", {L"M", 1L, name, L"none"})));
    };
    ASSERT_NO_FATAL_FAILURE(Show());
    put(L"secret", L"of a program");
    End();
    BeInPage();
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_EQ(get(L"secret"), L"none");
    put(L"secret", L"of a page");
    EXPECT_EQ(get(L"secret"), L"of a page");
    put(L"long", std::wstring(5000, L'x'));
    EXPECT_EQ(get(L"long"), L"none");
    for (int i = 0; i < 300; ++i)
        put(std::to_wstring(i).c_str(), L"x");
    EXPECT_EQ(get(L"254"), L"x");
    EXPECT_EQ(get(L"255"), L"none") << "the 257th value";
    put(L"secret", L"again");
    EXPECT_EQ(get(L"secret"), L"again");
    End();
    BeInPage(L"http://other.example/");
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_EQ(get(L"secret"), L"none");
    End();
    site.page.clear();
    site.offersManager = false;
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_EQ(get(L"secret"), L"of a program");
}

}  // namespace
