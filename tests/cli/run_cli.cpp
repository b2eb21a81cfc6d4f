#include "cli/run_cli.h"

#include <stdexcept>

#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>

#include <climits>
#include <utility>
#else
#include <fcntl.h>
#include <cerrno>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace mirut::test {

namespace {

// Whether the tool was told to write UTF-8: --utf8 before any "--".
template <typename String>
bool AskedForUtf8(const std::vector<String>& args, const String& option, const String& optionsEnd) {
  for (const String& a : args) {
    if (a == optionsEnd) return false;
    if (a == option) return true;
  }
  return false;
}

std::string WithoutCr(const std::string& bytes) {
  std::string lf;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    lf += bytes[i];
  }
  return lf;
}

#ifdef _WIN32
// What the terminal got, as the tests read it: UTF-8 and LF. Without --utf8 the bytes are in
// the code page the tool writes redirected output in.
std::string AsText(const std::string& bytes, bool utf8, UINT codePage) {
  const std::string lf = WithoutCr(bytes);
  if (utf8 || lf.empty()) return lf;
  const int units = ::MultiByteToWideChar(codePage, 0, lf.data(), static_cast<int>(lf.size()), nullptr, 0);
  if (units <= 0) throw std::runtime_error("the output does not read in code page " + std::to_string(codePage));
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(codePage, 0, lf.data(), static_cast<int>(lf.size()), wide.data(), units);
  return FromUtf16(wide);
}

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  HANDLE get() const { return h_; }
  HANDLE* out() { return &h_; }
  void Close() {
    if (h_) ::CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

// The program built beside the running tests, asked for in UTF-16: a build folder named outside
// the ANSI code page still finds it.
std::wstring ToolPath() {
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (n == 0) throw std::runtime_error("the test program has no path");
    if (n < self.size()) {
      self.resize(n);
      break;
    }
    self.resize(self.size() * 2);
  }
  return self.substr(0, self.find_last_of(L"\\/") + 1) + L"mirut_cli.exe";
}

struct Drain {
  Handle from;
  std::string bytes;
};

DWORD WINAPI DrainPipe(void* param) {
  Drain& drain = *static_cast<Drain*>(param);
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(drain.from.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) drain.bytes.append(buffer, got);
  return 0;
}

int Spawn(const std::vector<std::wstring>& args, Redirect redirect, std::string& out, std::string& err) {
  std::wstring command = QuotedArgument(ToolPath());
  for (const std::wstring& a : args) command += L" " + QuotedArgument(a);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  TempDir files;
  Handle childOut, childErr;
  Drain drains[2];
  if (redirect != Redirect::kPipes) {
    for (auto [handle, name] : {std::pair{childOut.out(), "out"}, std::pair{childErr.out(), "err"}}) {
      *handle = ::CreateFileW(ToUtf16(files.File(name)).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (*handle == INVALID_HANDLE_VALUE) *handle = nullptr;
    }
  } else {
    // Only the child's ends are inherited, so that the reads end when the child does.
    for (auto [from, to] : {std::pair{&drains[0], childOut.out()}, std::pair{&drains[1], childErr.out()}}) {
      if (!::CreatePipe(from->from.out(), to, &inherit, 0)) continue;
      ::SetHandleInformation(from->from.get(), HANDLE_FLAG_INHERIT, 0);
    }
  }
  const Handle in(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                0, nullptr));
  if (!childOut.get() || !childErr.get() || !in.get()) throw std::runtime_error("cannot open the child's outputs");

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in.get();
  si.hStdOutput = childOut.get();
  si.hStdError = childErr.get();
  PROCESS_INFORMATION pi{};
  const DWORD flags = redirect == Redirect::kFilesFromAConsole ? CREATE_NO_WINDOW : 0;
  // Wine, busy starting many processes at once, now and then fails a start with
  // ERROR_INTERNAL_ERROR before the tool runs at all: such a start is tried again.
  bool started = false;
  DWORD startError = 0;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    if (attempt > 0) ::Sleep(200);
    started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &si, &pi) !=
              FALSE;
    startError = started ? 0 : ::GetLastError();
    if (startError != ERROR_INTERNAL_ERROR) break;
  }
  childOut.Close();
  childErr.Close();
  if (!started) throw std::runtime_error("cannot start mirut_cli.exe: error " + std::to_string(startError));
  const Handle process(pi.hProcess), thread(pi.hThread);

  Handle readers[2];
  if (redirect == Redirect::kPipes) {
    for (int i = 0; i < 2; ++i) *readers[i].out() = ::CreateThread(nullptr, 0, DrainPipe, &drains[i], 0, nullptr);
  }
  if (::WaitForSingleObject(process.get(), 60000) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.get(), 255);
    ::WaitForSingleObject(process.get(), INFINITE);
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process.get(), &code);
  if (redirect == Redirect::kPipes) {
    for (int i = 0; i < 2; ++i) {
      // A reader that could not be started reads here, once the child is gone.
      if (readers[i].get()) ::WaitForSingleObject(readers[i].get(), INFINITE);
      else DrainPipe(&drains[i]);
    }
    out = drains[0].bytes;
    err = drains[1].bytes;
  } else {
    out = ReadAll(files.File("out"));
    err = ReadAll(files.File("err"));
  }
  return static_cast<int>(code);
}
#else
// What the terminal got, as the tests read it: UTF-8 and LF on every platform.
std::string AsText(const std::string& bytes, bool, unsigned) { return WithoutCr(bytes); }

// A checkout in a folder that only its owner may enter (root's home, say) hides the built tool
// from nobody: the runs as nobody start a copy of it from a folder anyone may enter.
const std::string& ToolNobodyCanStart() {
  static const TempDir folder;
  static const std::string path = [] {
    const std::string copy = folder.File("mirut_cli");
    const std::string bytes = ReadAll(MIRUT_CLI);
    if (bytes.empty()) throw std::runtime_error("cannot read the built tool");
    WriteAll(copy, bytes);
    if (::chmod(folder.path().c_str(), 0755) != 0 || ::chmod(copy.c_str(), 0755) != 0) {
      throw std::runtime_error("cannot let nobody start the tool's copy");
    }
    return copy;
  }();
  return path;
}

int Spawn(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath,
          const CliLimits& limits) {
  std::vector<char*> argv;
  std::string program = limits.asNobody ? ToolNobodyCanStart() : std::string(MIRUT_CLI);
  argv.push_back(program.data());
  std::vector<std::string> copies(args);
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (out < 0 || err < 0 || in < 0) throw std::runtime_error("cannot open the child's output files");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (limits.fileSizeLimit > 0) {
      const rlimit limit{limits.fileSizeLimit, limits.fileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(120);
    }
    if (limits.asNobody &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(121);
    }
    // A run that blocks (on a FIFO, say) ends as a failure instead of holding the suite.
    ::alarm(60);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out);
  ::close(err);
  ::close(in);
  if (pid < 0) throw std::runtime_error("cannot fork");
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("cannot wait for the child");
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
#endif

}  // namespace

#ifdef _WIN32
unsigned CodePageOf(Redirect redirect) {
  // A new console starts in the OEM code page, and without one the tool writes in that too.
  if (redirect == Redirect::kFilesFromAConsole) return ::GetOEMCP();
  const UINT codePage = ::GetConsoleOutputCP();
  return codePage ? codePage : ::GetOEMCP();
}

CliResult RunCliUtf16(const std::vector<std::wstring>& args, Redirect redirect) {
  CliResult result;
  result.code = Spawn(args, redirect, result.rawOut, result.rawErr);
  const bool utf8 = AskedForUtf8<std::wstring>(args, L"--utf8", L"--");
  result.out = AsText(result.rawOut, utf8, CodePageOf(redirect));
  result.err = AsText(result.rawErr, utf8, CodePageOf(redirect));
  return result;
}

CliResult RunCli(const std::vector<std::string>& args, const CliLimits&) {
  std::vector<std::wstring> wide;
  for (const std::string& a : args) wide.push_back(ToUtf16(a));
  return RunCliUtf16(wide);
}
#else
CliResult RunCli(const std::vector<std::string>& args, const CliLimits& limits) {
  TempDir outputs;
  CliResult result;
  result.code = Spawn(args, outputs.File("out"), outputs.File("err"), limits);
  result.rawOut = ReadAll(outputs.File("out"));
  result.rawErr = ReadAll(outputs.File("err"));
  const bool utf8 = AskedForUtf8<std::string>(args, "--utf8", "--");
  result.out = AsText(result.rawOut, utf8, 0);
  result.err = AsText(result.rawErr, utf8, 0);
  return result;
}
#endif

}  // namespace mirut::test
