/*
 * Gives the tests a scratch folder, byte-exact file access, a redirected data folder and a way to
 * run a program and collect what it prints, written once for Windows and once for POSIX. Scratch
 * owns a folder that goes with it, and DataHome changes an environment variable until it is
 * destroyed. RunProgram's child inherits that environment, so a DataHome has to be alive before
 * the run it should affect. Both RunProgram versions send output to files in a folder that must
 * already exist, then read them back through ReadBytes; a second run into the same folder
 * overwrites the first one's output.
 */
#include "names/names_files.h"

#include <cstdlib>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include "support/win32_text.h"

#include <climits>
#include <cwchar>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#endif

namespace mirut::names {

namespace {

std::string RandomName() {
  std::mt19937_64 rng{std::random_device{}()};
  return "mirut_names_" + std::to_string(rng());
}

}  // namespace

#ifdef _WIN32

namespace {

// Strict both ways: a fixture's name that does not convert fails its test, and never reaches the
// system with a replacement character in it.
std::optional<std::string> Narrow(const std::wstring& wide) {
  // The exception becomes an empty optional so that each caller picks its own answer: NamesIn puts
  // a marker in the set, Env reports the variable as unset.
  try {
    return test::FromUtf16(wide);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Goes depth first, because RemoveDirectoryW takes only an empty folder. Results are ignored: an
// entry that cannot be deleted stays, and so do the folders above it.
void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW entry;
  const HANDLE find = ::FindFirstFileW((dir + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      // Following these two would recurse into the same folder without end, or climb into its
      // parent.
      if (name == L"." || name == L"..") continue;
      // DeleteFileW refuses a read-only file, so the attributes are reset first. The folder test
      // below still works, since entry keeps the attributes as they were found.
      const std::wstring path = dir + L"\\" + name;
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        ::DeleteFileW(path.c_str());
      }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
  }
  ::RemoveDirectoryW(dir.c_str());
}

// Sharing is for reading only: the open fails while another handle has the file open for writing,
// and nobody else can write or delete it while this handle lives.
HANDLE Open(const std::string& path, DWORD access, DWORD disposition, SECURITY_ATTRIBUTES* sa = nullptr) {
  const std::wstring wide = test::ToUtf16(path);
  if (wide.empty()) return INVALID_HANDLE_VALUE;
  return ::CreateFileW(wide.c_str(), access, FILE_SHARE_READ, sa, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string Sep() { return "\\"; }

Scratch::Scratch() {
  wchar_t base[MAX_PATH + 1] = {};
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, base);
  if (n == 0 || n > MAX_PATH) throw std::runtime_error("no temporary folder");
  // CreateDirectoryW fails on a name already taken, so success means the folder is new and its
  // later removal cannot hit someone else's. Each attempt draws another random name.
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const std::wstring p = std::wstring(base, n) + test::ToUtf16(RandomName());  // base ends in '\'
    if (::CreateDirectoryW(p.c_str(), nullptr)) path_ = Narrow(p).value_or("");
  }
  if (path_.empty()) throw std::runtime_error("cannot create a temporary folder");
}

Scratch::~Scratch() { RemoveTree(test::ToUtf16(path_)); }

bool MakeFolder(const std::string& path) {
  const std::wstring wide = test::ToUtf16(path);
  return !wide.empty() && ::CreateDirectoryW(wide.c_str(), nullptr);
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  const HANDLE h = Open(path, GENERIC_WRITE, CREATE_ALWAYS);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // The size is checked before the cast to DWORD could cut it. Empty content skips the write and
  // passes with written still 0.
  const bool ok = bytes.size() <= 0xFFFFFFFFu &&
                  (bytes.empty() || ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) &&
                  written == bytes.size();
  // CloseHandle stands first so that the handle is closed even when the write failed.
  return ::CloseHandle(h) && ok;
}

std::optional<std::string> ReadBytes(const std::string& path) {
  const HANDLE h = Open(path, GENERIC_READ, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  // A successful read of 0 bytes is the end of the file; a failed read discards what was gathered,
  // so a caller never takes a part for the whole.
  bool ok = true;
  while ((ok = ::ReadFile(h, buffer, sizeof buffer, &got, nullptr) != FALSE) && got > 0) bytes.append(buffer, got);
  ::CloseHandle(h);
  if (!ok) return std::nullopt;
  return bytes;
}

// TRUE makes an existing target an error, as copy_file without options does on POSIX.
bool CopyBytes(const std::string& from, const std::string& to) {
  const std::wstring a = test::ToUtf16(from), b = test::ToUtf16(to);
  return !a.empty() && !b.empty() && ::CopyFileW(a.c_str(), b.c_str(), TRUE);
}

// A folder that cannot be listed gives the same empty set as an empty one.
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  WIN32_FIND_DATAW entry;
  const HANDLE find = ::FindFirstFileW((test::ToUtf16(folder) + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.insert(Narrow(name).value_or("<not UTF-16>"));
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return names;
}

std::optional<std::string> Env(const char* name) {
  const std::wstring wide = test::ToUtf16(name);
  // The sizing call counts the terminator and the second does not: for "C:\d" needed is 5 and n is
  // 4. So n >= needed means the value grew between the calls. A variable set to nothing still
  // gives needed 1 and is told from an unset one.
  const DWORD needed = ::GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::wstring value(needed, L'\0');
  const DWORD n = ::GetEnvironmentVariableW(wide.c_str(), value.data(), needed);
  if (n >= needed) return std::nullopt;
  value.resize(n);
  return Narrow(value);
}

namespace {

// The system's block (what GetEnvironmentVariableW reads and children inherit) and the C
// runtime's copy alike.
void SetVariable(const wchar_t* name, const std::wstring& value) {
  // An empty value removes the variable: _wputenv_s does so by itself, while
  // SetEnvironmentVariableW needs a null pointer.
  if (_wputenv_s(name, value.c_str()) != 0 || !::SetEnvironmentVariableW(name, value.empty() ? nullptr : value.c_str()))
    throw std::runtime_error("cannot set the environment");
}

}  // namespace

DataHome::DataHome(const std::string& dir) : saved_(Env("LOCALAPPDATA")) { SetVariable(L"LOCALAPPDATA", test::ToUtf16(dir)); }

DataHome::~DataHome() {
  // An exception leaving a destructor would end the whole test program.
  try {
    SetVariable(L"LOCALAPPDATA", saved_ ? test::ToUtf16(*saved_) : std::wstring());
  } catch (const std::exception&) {
  }
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outputs) {
  std::wstring command = test::QuotedArgument(test::ToUtf16(program));
  for (const std::string& a : args) command += L" " + test::QuotedArgument(test::ToUtf16(a));
  // The child can use the three handles only if they are inheritable, which this structure and the
  // TRUE passed to CreateProcessW together bring about.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const std::string outPath = outputs + "\\out", errPath = outputs + "\\err";
  const HANDLE out = Open(outPath, GENERIC_WRITE, CREATE_ALWAYS, &inherit);
  const HANDLE err = Open(errPath, GENERIC_WRITE, CREATE_ALWAYS, &inherit);
  const HANDLE in = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                  nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  const bool started = out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE && in != INVALID_HANDLE_VALUE &&
                       ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                                        &pi) != FALSE;
  // The parent's write handles must go before ReadBytes opens the files, since its read-only
  // sharing conflicts with an open writer.
  for (const HANDLE h : {out, err, in})
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  RunResult run;
  if (!started) {
    run.err = "cannot start " + program + " (error " + std::to_string(::GetLastError()) + ")";
    return run;
  }
  DWORD code = 0;
  // After 60 seconds the child is killed and reports 255. TerminateProcess only starts the end,
  // hence the second wait before the exit code is read.
  if (::WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) {
    ::TerminateProcess(pi.hProcess, 255);
    ::WaitForSingleObject(pi.hProcess, INFINITE);
  }
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(pi.hThread);
  run.code = static_cast<int>(code);
  run.out = ReadBytes(outPath).value_or("<no output file>");
  run.err = ReadBytes(errPath).value_or("<no error file>");
  return run;
}

std::string BuiltCli() {
  std::wstring self(32768, L'\0');
  const DWORD n = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
  self.resize(n);
  // Keeps the folder with its separator: "C:\t\a.exe" gives "C:\t\mirut_cli.exe", so the program
  // is expected beside the running test.
  return Narrow(self.substr(0, self.find_last_of(L"\\/") + 1) + L"mirut_cli.exe").value_or("");
}

unsigned CodePage() { return ::GetACP(); }

#else

std::string Sep() { return "/"; }

Scratch::Scratch() {
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp replaces the six X in place and creates the folder in the same step, so no retry is
  // needed and pattern then holds the real name.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + RandomName() + "_XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern;
}

Scratch::~Scratch() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

bool MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; }

bool WriteBytes(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  // write may take only part: of 10 bytes it may accept 6, and the next round sends the other 4.
  // An interrupted call is repeated.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 && done == bytes.size();
}

std::optional<std::string> ReadBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  ssize_t n;
  // An interrupted read goes round again with nothing appended; the loop ends with n at 0 for the
  // end of the file or below 0 for an error.
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  if (n < 0) return std::nullopt;
  return bytes;
}

bool CopyBytes(const std::string& from, const std::string& to) {
  std::error_code ec;
  return std::filesystem::copy_file(from, to, ec) && !ec;  // with its mode: a program stays one
}

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  ::closedir(dir);
  return names;
}

std::optional<std::string> Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

DataHome::DataHome(const std::string& dir) : saved_(Env("XDG_DATA_HOME")) {
  if (::setenv("XDG_DATA_HOME", dir.c_str(), 1) != 0) throw std::runtime_error("cannot set the environment");
}

DataHome::~DataHome() {
  if (saved_) {
    ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outputs) {
  // argv points into these strings, so copies must not change once argv is filled. Both are built
  // before the fork, leaving the child only system calls to make.
  std::vector<std::string> copies{program};
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string outPath = outputs + "/out", errPath = outputs + "/err";
  // Close-on-exec keeps these descriptors out of the new program; the duplicates made by dup2 do
  // not carry the flag and stay open as its standard streams.
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  RunResult run;
  // A failed open takes the same path as a failed fork, with nothing started.
  const pid_t pid = out >= 0 && err >= 0 && in >= 0 ? ::fork() : -1;
  if (pid == 0) {
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::alarm(60);  // a run that hangs ends as a failure instead of holding the suite
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  for (const int fd : {out, err, in})
    if (fd >= 0) ::close(fd);
  if (pid < 0) {
    run.err = "cannot start " + program;
    return run;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal gives 128 plus its number: the alarm, SIGALRM 14, shows as 142. A
  // program that execv could not start gives 127.
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadBytes(outPath).value_or("<no output file>");
  run.err = ReadBytes(errPath).value_or("<no error file>");
  return run;
}

std::string BuiltCli() { return MIRUT_CLI; }

unsigned CodePage() { return 0; }

#endif

}  // namespace mirut::names
