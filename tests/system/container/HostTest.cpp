// The registered control in the host program, as an embedder's user would see it: by ProgID, through the type
// library, with what the host's log says as the evidence.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <objbase.h>

#include <future>

#include "tests/system/container/HostProcess.h"
#include "tests/windows/container/ControlModule.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

constexpr wchar_t kProgId[] = L"NORIXSDK.NorixSDKCtrl.1";
constexpr wchar_t kLimit[] = L"30";

// Registers the control for the whole run, as its installer would.
class Registration : public testing::Environment {
  public:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        Call("DllRegisterServer");
    }
    void TearDown() override {
        Call("DllUnregisterServer");
        CLSID clsid{};
        EXPECT_HRESULT_FAILED(CLSIDFromProgID(kProgId, &clsid)) << "unregistering left the ProgID behind";
        CoUninitialize();
    }

  private:
    static void Call(const char* entry) {
        const ControlModule module;
        ASSERT_TRUE(module);
        const auto function = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
            reinterpret_cast<void*>(GetProcAddress(module.Get(), entry)));
        ASSERT_NE(function, nullptr);
        ASSERT_EQ(function(), S_OK) << entry;
    }
};

[[maybe_unused]] const auto* const kRegistration = testing::AddGlobalTestEnvironment(new Registration);

// Several runs side by side: most of a run is waiting for the desktop.
std::future<HostRun> Start(std::vector<std::wstring> arguments) {
    return std::async(std::launch::async, [arguments = std::move(arguments)] { return RunHost(arguments); });
}

TEST(HostTest, AnswersWithItsExitCode) {
    EXPECT_EQ(RunHostWithoutLog({L"--help"}).exitCode, 0);
    const auto unknown = RunHostWithoutLog({L"--frobnicate"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_THAT(unknown.output, HasSubstr("unknown option: --frobnicate"));
    EXPECT_EQ(RunHostWithoutLog({L"--set"}).exitCode, 2);
    EXPECT_EQ(RunHostWithoutLog({L"--call", L"Connect("}).exitCode, 2);
    EXPECT_EQ(RunHostWithoutLog({L"--log", L"C:\\no\\such\\folder\\log.txt", L"--exit"}).exitCode, 5);

    auto stranger = Start({L"--progid", L"No.Such.Control", L"--exit"});
    auto done = Start({L"--exit"});
    auto inTime = Start({L"--run-seconds", L"0.2"});
    auto missing = Start({L"--run-seconds", L"0.2", L"--exit-on", L"OnMDAlert"});
    auto waiting = Start({L"--run-seconds", L"0.2", L"--wait", L"OnMDAlert", L"--exit"});
    EXPECT_EQ(stranger.get().exitCode, 1);
    EXPECT_EQ(done.get().exitCode, 0);
    EXPECT_EQ(inTime.get().exitCode, 0);
    EXPECT_EQ(missing.get().exitCode, 4);
    EXPECT_EQ(waiting.get().exitCode, 4);
}

TEST(HostTest, NeverTellsThePassword) {
    const auto run = RunHost({L"--run-seconds", kLimit, L"--set", L"password=Xyzzy", L"--get", L"password",
                              L"--set", L"StreamUri=rtsp://operator:Plugh@192.0.2.7/live", L"--exit"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.Of("get"), ElementsAre("password = ********"));
    for (const auto& line : run.log) {
        EXPECT_THAT(line, Not(HasSubstr("Xyzzy")));
        EXPECT_THAT(line, Not(HasSubstr("Plugh")));
    }
}

}  // namespace
