// What the port library's tests share: the test build of ovwport6.dll loaded afresh for each
// test (so its handle counter starts at 1) with the stand-in machine in place of the system's
// device calls, and named pipes that stand for devices.
#pragma once

#include "tests/portio/StandInMachine.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace porttest {

struct PortApi {
    using OpenFn = BOOL(WINAPI*)(const char*, DWORD, HANDLE*);
    using Open2Fn = BOOL(WINAPI*)(const char*, const char*, DWORD, HANDLE*);
    using ReadFn = BOOL(WINAPI*)(HANDLE, void*, DWORD, DWORD*);
    using WriteFn = BOOL(WINAPI*)(HANDLE, const void*, DWORD, DWORD*);
    using IoControlFn = BOOL(WINAPI*)(HANDLE, DWORD, void*, DWORD, void*, DWORD, DWORD*);
    using TimeoutsFn = BOOL(WINAPI*)(HANDLE, COMMTIMEOUTS*);
    using CloseFn = BOOL(WINAPI*)(HANDLE);

    HMODULE dll = nullptr;
    OpenFn Open = nullptr;
    Open2Fn Open2 = nullptr;
    ReadFn Read = nullptr;
    WriteFn Write = nullptr;
    IoControlFn IoControl = nullptr;
    TimeoutsFn SetTimeouts = nullptr;
    CloseFn Close = nullptr;
};

using SetDeviceCallsFn = void(WINAPI*)(const portdev::DeviceCalls*);

inline std::string Pid() {
    return std::to_string(GetCurrentProcessId());
}

// The shipped library, in the program folder, and its test build beside the tests.
inline std::string ShippedLibraryPath() {
    return VLR_TEST_BIN_DIR "ovwport6.dll";
}
inline std::string TestBuildPath() {
    return VLR_TEST_RES_DIR "portio\\ovwport6.dll";
}

// The test monitor's full path.
inline std::string TestMonitorPath() {
    return std::string(VLR_TEST_RES_DIR) + "portio\\vlrtestmon.dll";
}

class PortTest : public ::testing::Test {
protected:
    void SetUp() override {
        api.dll = LoadLibraryExA(TestBuildPath().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(api.dll, nullptr) << GetLastError();
        ResetMachine();
        setDeviceCalls = Bind<SetDeviceCallsFn>("Ovwport6Test_SetDeviceCalls");
        ASSERT_NE(setDeviceCalls, nullptr);
        setDeviceCalls(&StandInMachine::Calls());
        api.Open = Bind<PortApi::OpenFn>("Au1284_OpenPort");
        api.Open2 = Bind<PortApi::Open2Fn>("Au1284_OpenPort2");
        api.Read = Bind<PortApi::ReadFn>("Au1284_ReadPort");
        api.Write = Bind<PortApi::WriteFn>("Au1284_WritePort");
        api.IoControl = Bind<PortApi::IoControlFn>("Au1284_IoControlPort");
        api.SetTimeouts = Bind<PortApi::TimeoutsFn>("Au1284_SetCommTimeouts");
        api.Close = Bind<PortApi::CloseFn>("Au1284_ClosePort");
        folder = testing_support::MakeScratchFolder("port");
        monitorLog = folder + "monitor.txt";
        SetEnvironmentVariableA("VLRTESTMON_LOG", monitorLog.c_str());
    }

    void TearDown() override {
        SetEnvironmentVariableA("VLRTESTMON_LOG", nullptr);
        SetEnvironmentVariableA("VLRTESTMON_OMIT", nullptr);
        SetEnvironmentVariableA("VLRTESTMON_SIZE", nullptr);
        SetEnvironmentVariableA("VLRTESTMON_FAIL", nullptr);
        if (setDeviceCalls)
            setDeviceCalls(nullptr);
        if (api.dll)
            FreeLibrary(api.dll);
        machine.Reset(std::string());
    }

    template <typename Fn> Fn Bind(const char* name) {
        void* p = reinterpret_cast<void*>(GetProcAddress(api.dll, name));
        EXPECT_NE(p, nullptr) << name;
        return reinterpret_cast<Fn>(p);
    }

    // A machine with nothing in it; its registry values are this process's own.
    void ResetMachine() { machine.Reset("Software\\VlrPortTest\\" + Pid()); }

    const std::string& Journal() { return machine.journal; }
    std::string MonitorLog() { return ReadOrEmpty(monitorLog); }

    static std::string ReadOrEmpty(const std::string& path) {
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            return std::string();
        return testing_support::ReadFileBytes(path);
    }

    PortApi api;
    SetDeviceCallsFn setDeviceCalls = nullptr;
    StandInMachine& machine = StandInMachine::Get();
    std::string folder, monitorLog;
};

// A named pipe server standing for a device: the port library connects to it as a client.
class PipeDevice {
public:
    // `inBuffer` is how much the device takes before a writer has to wait.
    explicit PipeDevice(const std::string& tag, DWORD inBuffer = 4096) {
        name = "vlrport_" + Pid() + "_" + tag;
        path = "\\\\.\\pipe\\" + name;
        pipe = CreateNamedPipeA(path.c_str(), PIPE_ACCESS_DUPLEX,
                                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, inBuffer,
                                0, nullptr);
        EXPECT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
    }
    ~PipeDevice() {
        if (pipe != INVALID_HANDLE_VALUE)
            CloseHandle(pipe);
    }
    PipeDevice(const PipeDevice&) = delete;
    PipeDevice& operator=(const PipeDevice&) = delete;

    // "\Device\NamedPipe\<name>", as a DOS device would name it.
    std::string DeviceName() const { return "\\Device\\NamedPipe\\" + name; }

    bool Connected() {
        return ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
    }
    void Send(const std::string& bytes) {
        DWORD n = 0;
        ASSERT_TRUE(WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr));
        ASSERT_EQ(n, bytes.size());
    }
    // Every byte the client has written so far, without waiting for more.
    std::string Drain() {
        std::string got;
        DWORD avail = 0;
        while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &avail, nullptr) && avail > 0) {
            std::string chunk(avail, '\0');
            DWORD n = 0;
            if (!ReadFile(pipe, &chunk[0], avail, &n, nullptr))
                break;
            got.append(chunk, 0, n);
        }
        return got;
    }

    std::string name, path;
    HANDLE pipe = INVALID_HANDLE_VALUE;
};

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace porttest
