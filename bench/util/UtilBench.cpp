// What the log costs: switched off (every call site, every frame), a line's formatting, and switched on.

#include <benchmark/benchmark.h>

#include <string>

#include "tests/native/util/AppendText.h"
#include "util/Log.h"
#include "util/LogLine.h"
#include "util/Redact.h"

#ifdef _WIN32
#include <windows.h>

#include "util/Settings.h"
#endif

namespace util {
namespace {

void EmptyLoop(benchmark::State& state) {
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(++i);
}
BENCHMARK(EmptyLoop);

void DisabledLog(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(++i);
        NORIX_LOG("DisabledLog", 1, "frame %d of %s", i, "stream");
    }
}
BENCHMARK(DisabledLog);

void FormatLine(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        LogLine<char> line;
        line.Begin(1234);
        test::AppendText(line, "frame %d of %s", ++i, "stream");
        line.Location(__FILE__, __LINE__, "FormatLine");
        line.End();
        const LogRecord record(line.Str());
        benchmark::DoNotOptimize(record.Data());
    }
}
BENCHMARK(FormatLine);

void RedactUrl(benchmark::State& state) {
    const std::string url = "rtsp://admin:secret@192.168.0.100:554/live/ch1?stream=1&password=secret";
    for (auto _ : state)
        benchmark::DoNotOptimize(RedactSecrets(url));
}
BENCHMARK(RedactUrl);

#ifdef _WIN32

void LogInto(benchmark::State& state, LogSwitch& on) {
    on.Set(1);
    int i = 0;
    for (auto _ : state)
        NORIX_LOG("EnabledLog", 1, "frame %d of %s", ++i, "stream");
    CloseLogFile();
}

void LogToDebugger(benchmark::State& state) {
    LogInto(state, Switches().output);
}
BENCHMARK(LogToDebugger);

// The file's lines go to the debugger output as well.
void LogToFile(benchmark::State& state) {
    wchar_t path[MAX_PATH + 32];
    path[GetTempPathW(MAX_PATH, path)] = 0;
    wcscat(path, L"norix-bench.log");
    OpenLogFile(path);
    LogInto(state, Switches().file);
    DeleteFileW(path);
}
BENCHMARK(LogToFile);

void ReadSetting(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Settings::TargetPTSDiff(25));
}
BENCHMARK(ReadSetting);

#endif

}  // namespace
}  // namespace util
