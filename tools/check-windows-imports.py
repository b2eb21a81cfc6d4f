#!/usr/bin/env python3
"""Checks that the Windows programs hand no text to the system in the ANSI code page.

    python3 tools/check-windows-imports.py PROGRAM.exe|FOLDER ...

Every .exe named, or found at the top of a folder named, must import no ANSI function (a name
ending in "A") from kernel32, advapi32, user32 or shell32, but those allowed below; and src/
must hold no call that converts through the ANSI code page or asks for it. Prints each finding
and exits 1 when there is one. Part of tools/test-win32.sh and tools/test-windows.sh.
"""
import pathlib
import re
import subprocess
import sys

OBJDUMP = "x86_64-w64-mingw32-objdump"
SYSTEM_DLLS = {"kernel32.dll", "advapi32.dll", "user32.dll", "shell32.dll"}

# Every name these four DLLs export that ends in a capital "A" is the ANSI twin of a W function
# (so mingw-w64's import libraries say: the only ones without a W twin, CharNextExA, CharPrevExA
# and SHGetDiskFreeSpaceA, take ANSI text too), so no name is excepted for its spelling. Names
# ending in a small "a" (VirtualAllocExNuma) are not matched.
#
# What the runtimes linked into the programs import of their own, by exact name, with the kind
# of program (its PE subsystem) that may import it, None for any. None of them passes a text of
# the program's, or any text the code page could alter.
GUI = 2  # IMAGE_SUBSYSTEM_WINDOWS_GUI
ALLOWED = {
    # winpthreads, linked into the self-contained programs (build-win32), makes its events and
    # semaphores with these, always without a name (NULL).
    "CreateEventA": ("winpthreads' unnamed events", None),
    "CreateSemaphoreA": ("winpthreads' unnamed semaphores", None),
    # winpthreads' trace for a debugger, of its own ASCII texts.
    "OutputDebugStringA": ("winpthreads' debugger trace", None),
    # mingw-w64's start-up code (crt2.o) asks it for the window's show state when it enters a
    # program through WinMain, as Qt's entry point (Qt6EntryPoint: WinMain alone, which takes the
    # arguments from GetCommandLineW itself) has the editor entered. A console program enters
    # through wmain (-municode), where the start-up code calls GetStartupInfoW instead.
    "GetStartupInfoA": ("mingw-w64's start-up for Qt's WinMain", GUI),
}

# What in src/ reads text through the ANSI (or OEM) code page or asks which one it is.
SOURCE_PATTERNS = [
    ("CP_ACP", "a conversion through the ANSI code page"),
    ("CP_OEMCP", "a conversion through the OEM code page"),
    ("CP_THREAD_ACP", "a conversion through the thread's ANSI code page"),
    ("AreFileApisANSI", "the file APIs' code page"),
    ("GetACP", "the ANSI code page"),
    # Without Ex it reads the lead bytes of the ANSI code page.
    ("IsDBCSLeadByte", "a lead byte of the ANSI code page"),
]


def imports(program):
    """(subsystem, [(dll, function)]) of what program imports by name; None when unreadable."""
    try:
        dump = subprocess.run([OBJDUMP, "-p", str(program)], check=True, capture_output=True,
                              text=True, errors="replace").stdout
    except (OSError, subprocess.CalledProcessError) as e:
        print(f"{program}: cannot read its imports: {e}")
        return None
    found = []
    dll = None
    subsystem = None
    for line in dump.splitlines():
        kind = re.match(r"^Subsystem\s+([0-9a-fA-F]+)", line)
        if kind:
            subsystem = int(kind.group(1), 16)
        heading = re.match(r"^\s*DLL Name:\s*(\S+)", line)
        if heading:
            dll = heading.group(1).lower()
            continue
        # "\t<hint/name rva>\t  <hint>  <name>" under a DLL's heading (imports and delay imports)
        entry = re.match(r"^\t[0-9a-fA-F]+\t\s*\d+\s+(\S+)\s*$", line)
        if dll and entry:
            found.append((dll, entry.group(1)))
        elif not line.startswith("\t"):
            dll = None  # the DLL's list ends with a blank line
    if not found or subsystem is None:
        print(f"{program}: no imports found: not a program objdump can read")
        return None
    return subsystem, found


def check_program(program):
    read = imports(program)
    if read is None:
        return 1
    subsystem, listed = read
    problems = 0
    allowed_seen = set()
    for dll, name in listed:
        if dll not in SYSTEM_DLLS or not name.endswith("A"):
            continue
        if name in ALLOWED and ALLOWED[name][1] in (None, subsystem):
            allowed_seen.add(name)
            continue
        print(f"{program}: imports the ANSI function {name} from {dll}")
        problems += 1
    for name in sorted(allowed_seen):
        print(f"{program}: allowed {name} ({ALLOWED[name][0]})")
    return problems


def check_sources(src):
    pattern = re.compile(r"\b(" + "|".join(p for p, _ in SOURCE_PATTERNS) + r")\b")
    why = dict(SOURCE_PATTERNS)
    problems = 0
    for path in sorted(src.rglob("*")):
        if not path.is_file() or path.suffix not in {".c", ".cpp", ".h", ".hpp", ".rc", ".cmake", ".txt"}:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            for m in pattern.finditer(line):
                print(f"{path}:{number}: {m.group(1)}: {why[m.group(1)]}")
                problems += 1
    return problems


def main(args):
    if not args:
        print(__doc__.strip())
        return 2
    programs = []
    for a in map(pathlib.Path, args):
        if a.is_dir():
            found = sorted(p for p in a.iterdir() if p.suffix.lower() == ".exe")
            if not found:
                print(f"{a}: no program in it")
                return 1
            programs += found
        elif a.is_file():
            programs.append(a)
        else:
            print(f"{a}: no such program or folder")
            return 1
    problems = sum(check_program(p) for p in programs)
    problems += check_sources(pathlib.Path(__file__).resolve().parent.parent / "src")
    if problems:
        print(f"imports check: {problems} finding(s)")
        return 1
    print(f"imports check: {len(programs)} program(s) import no ANSI function; src/ asks for no ANSI code page")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
