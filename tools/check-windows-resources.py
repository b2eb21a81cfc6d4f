#!/usr/bin/env python3
"""Reads the application manifest and the version resource back out of the Windows release's
executables and checks every field of them:

    python3 tools/check-windows-resources.py [FOLDER]     (default dist/windows/mirut_e-<version>-windows-x64)

The version they must carry is the project's own, read from project() in CMakeLists.txt.
Exits with 1 and names every difference when one is found."""

import re
import struct
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"

COMMON_MANIFEST = [
    (f"{{{ASM_V1}}}assembly", {"manifestVersion": "1.0"}, ""),
    (f"{{{ASM_V1}}}assembly/{{{ASM_V3}}}trustInfo", {}, ""),
    (f"{{{ASM_V1}}}assembly/{{{ASM_V3}}}trustInfo/{{{ASM_V3}}}security", {}, ""),
    (f"{{{ASM_V1}}}assembly/{{{ASM_V3}}}trustInfo/{{{ASM_V3}}}security/{{{ASM_V3}}}requestedPrivileges",
     {}, ""),
    (f"{{{ASM_V1}}}assembly/{{{ASM_V3}}}trustInfo/{{{ASM_V3}}}security/{{{ASM_V3}}}requestedPrivileges/"
     f"{{{ASM_V3}}}requestedExecutionLevel", {"level": "asInvoker", "uiAccess": "false"}, ""),
    (f"{{{ASM_V1}}}assembly/{{{COMPATIBILITY}}}compatibility", {}, ""),
    (f"{{{ASM_V1}}}assembly/{{{COMPATIBILITY}}}compatibility/{{{COMPATIBILITY}}}application", {}, ""),
    (f"{{{ASM_V1}}}assembly/{{{COMPATIBILITY}}}compatibility/{{{COMPATIBILITY}}}application/"
     f"{{{COMPATIBILITY}}}supportedOS", {"Id": WINDOWS_10}, ""),
]

GUI_MANIFEST = COMMON_MANIFEST + [
    (f"{{{ASM_V1}}}assembly/{{{ASM_V3}}}application", {}, ""),
    (f"{{{ASM_V1}}}assembly/{{{ASM_V3}}}application/{{{ASM_V3}}}windowsSettings", {}, ""),
    (f"{{{ASM_V1}}}assembly/{{{ASM_V3}}}application/{{{ASM_V3}}}windowsSettings/"
     f"{{{SETTINGS_2016}}}dpiAwareness", {}, "PerMonitorV2"),
    (f"{{{ASM_V1}}}assembly/{{{ASM_V1}}}dependency", {}, ""),
    (f"{{{ASM_V1}}}assembly/{{{ASM_V1}}}dependency/{{{ASM_V1}}}dependentAssembly", {}, ""),
    (f"{{{ASM_V1}}}assembly/{{{ASM_V1}}}dependency/{{{ASM_V1}}}dependentAssembly/{{{ASM_V1}}}assemblyIdentity",
     {"type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
      "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*"}, ""),
]

COMMON_STRINGS = {
    "CompanyName": "QEV",
    "ProductName": "Mirut_e",
    "LegalCopyright": "Copyright (c) 2026 the Mirut_e developers",
}

PROGRAMS = {
    "mirut_e.exe": {
        "manifest": GUI_MANIFEST,
        "strings": dict(COMMON_STRINGS, FileDescription="ミルタリア セーブデータエディタ",
                        InternalName="mirut_e", OriginalFilename="mirut_e.exe"),
        "icon": "MAINICON",
    },
    "mirut_cli.exe": {
        "manifest": COMMON_MANIFEST,
        "strings": dict(COMMON_STRINGS, FileDescription="ミルタリア セーブデータ コマンドラインツール",
                        InternalName="mirut_cli", OriginalFilename="mirut_cli.exe"),
        "icon": None,
    },
}

# Japanese, Unicode (UTF-16).
LANGUAGE, CODEPAGE = 0x0411, 0x04B0
VS_FFI_SIGNATURE, VS_FFI_STRUCVERSION, VS_FFI_FILEFLAGSMASK = 0xFEEF04BD, 0x00010000, 0x3F
VOS_NT_WINDOWS32, VFT_APP = 0x00040004, 1


class Bad(Exception):
    pass


def unpack(fmt, data, offset):
    try:
        return struct.unpack_from(fmt, data, offset)
    except struct.error:
        raise Bad(f"the file ends inside its headers (offset {offset})") from None


def resources(data):
    """Every resource of a PE file as (type, name, language, bytes, directory time stamps)."""
    if data[:2] != b"MZ":
        raise Bad("not an executable (no MZ header)")
    (pe,) = unpack("<I", data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise Bad("no PE signature")
    _, sections, _, _, _, optional_size, _ = unpack("<HHIIIHH", data, pe + 4)
    optional = pe + 24
    (magic,) = unpack("<H", data, optional)
    directories = {0x20B: optional + 112, 0x10B: optional + 96}.get(magic)
    if directories is None:
        raise Bad(f"unknown optional header 0x{magic:x}")
    (count,) = unpack("<I", data, directories - 4)
    if count < 3:
        return []
    rva, size = unpack("<II", data, directories + 2 * 8)
    if rva == 0 or size == 0:
        return []
    table = []
    for i in range(sections):
        _, virtual_size, address, raw_size, raw = unpack("<8sIIII", data, optional + optional_size + 40 * i)
        table.append((address, max(virtual_size, raw_size), raw, raw_size))

    def offset(at, length):
        for address, span, raw, raw_size in table:
            if address <= at and at + length <= address + span:
                if at - address + length > raw_size:
                    raise Bad(f"resource data at 0x{at:x} lies past its section's bytes")
                return raw + at - address
        raise Bad(f"resource data at 0x{at:x} lies in no section")

    base = offset(rva, 16)
    found = []

    def name_of(entry):
        if entry & 0x80000000:
            (length,) = unpack("<H", data, base + (entry & 0x7FFFFFFF))
            start = base + (entry & 0x7FFFFFFF) + 2
            return data[start:start + 2 * length].decode("utf-16-le")
        return entry

    def walk(at, path, stamps):
        if len(path) > 3:
            raise Bad("the resource tree is deeper than type, name and language")
        _, stamp, _, _, named, numbered = unpack("<IIHHHH", data, base + at)
        for i in range(named + numbered):
            entry, target = unpack("<II", data, base + at + 16 + 8 * i)
            key = path + (name_of(entry),)
            if target & 0x80000000:
                walk(target & 0x7FFFFFFF, key, stamps + [stamp])
            elif len(key) != 3:
                raise Bad(f"resource data at depth {len(key)}, not below type, name and language")
            else:
                data_rva, data_size, _, _ = unpack("<IIII", data, base + target)
                start = offset(data_rva, data_size)
                found.append(key + (data[start:start + data_size], stamps + [stamp]))

    walk(0, (), [])
    return found


SHORT = {ASM_V1: "", ASM_V3: "asm.v3:", COMPATIBILITY: "compatibility.v1:", SETTINGS_2016: "SMI/2016:"}


def describe(element):
    path, attributes, text = element
    tags = []
    for tag in path.split("/"):
        space, _, name = tag[1:].partition("}") if tag.startswith("{") else ("", "", tag)
        tags.append(SHORT.get(space, f"{{{space}}}") + name)
    extra = " ".join(f'{k}="{v}"' for k, v in attributes.items())
    return "<" + "/".join(tags) + (f" {extra}" if extra else "") + ">" + (text if text else "")


def manifest_elements(text):
    """Every element of the manifest as (path of tags, attributes, text), in document order."""
    root = ET.fromstring(text)
    out = []

    def visit(element, path):
        here = f"{path}/{element.tag}" if path else element.tag
        out.append((here, dict(element.attrib), (element.text or "").strip()))
        for child in element:
            visit(child, here)

    visit(root, "")
    return out


def version_blocks(data, at, end):
    """The children of a version block between at and end: (key, value bytes, type, children)."""
    blocks = []
    while at < end:
        length, value_length, kind = unpack("<HHH", data, at)
        if length < 6 or at + length > end:
            raise Bad(f"a version block of length {length} at {at} does not fit")
        stop = at + length
        key_end = at + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
            if key_end >= stop:
                raise Bad("a version block's key has no end")
        key = data[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        value = data[value_at:value_at + value_size]
        children_at = (value_at + value_size + 3) & ~3
        blocks.append((key, value, kind, version_blocks(data, children_at, stop) if children_at < stop else []))
        at = (stop + 3) & ~3
    return blocks


def text_value(value):
    text = value.decode("utf-16-le", errors="strict")
    return text.split("\0", 1)[0]


def dotted(ms, ls):
    return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"


def check_version(data, strings, version, problems):
    numbers = [int(n) for n in version.split(".")] + [0, 0, 0]
    want_version = ".".join(str(n) for n in numbers[:4])
    (root,) = version_blocks(data, 0, len(data))
    key, fixed, _, children = root
    if key != "VS_VERSION_INFO":
        problems.append(f"the version resource's key is {key!r}")
    if len(fixed) != 52:
        problems.append(f"the fixed file information has {len(fixed)} bytes, not 52")
        return
    (signature, structure, file_ms, file_ls, product_ms, product_ls, mask, flags, os, kind, subtype,
     date_ms, date_ls) = struct.unpack("<13I", fixed)
    for name, seen, want in [
            ("signature", signature, VS_FFI_SIGNATURE), ("structure version", structure, VS_FFI_STRUCVERSION),
            ("FILEVERSION", dotted(file_ms, file_ls), want_version),
            ("PRODUCTVERSION", dotted(product_ms, product_ls), want_version),
            ("FILEFLAGSMASK", mask, VS_FFI_FILEFLAGSMASK), ("FILEFLAGS", flags, 0), ("FILEOS", os, VOS_NT_WINDOWS32),
            ("FILETYPE", kind, VFT_APP), ("FILESUBTYPE", subtype, 0),
            # A build date would make every build differ.
            ("file date", (date_ms, date_ls), (0, 0))]:
        if seen != want:
            problems.append(f"{name} is {seen!r}, not {want!r}")

    by_key = {}
    for child in children:
        by_key.setdefault(child[0], []).append(child)
    if sorted(by_key) != ["StringFileInfo", "VarFileInfo"] or any(len(v) != 1 for v in by_key.values()):
        problems.append(f"the version resource holds {[c[0] for c in children]}, "
                        "not one StringFileInfo and one VarFileInfo")
    tables = [t for info in by_key.get("StringFileInfo", []) for t in info[3]]
    table_name = f"{LANGUAGE:04X}{CODEPAGE:04X}"
    if [t[0].upper() for t in tables] != [table_name]:
        problems.append(f"the string tables are {[t[0] for t in tables]}, not [{table_name!r}]")
    want = dict(strings, FileVersion=version, ProductVersion=version)
    seen = {}
    for table in tables:
        for key, value, kind, _ in table[3]:
            if kind != 1:
                problems.append(f"the string {key!r} is not marked as text")
            try:
                seen[key] = text_value(value)
            except UnicodeDecodeError:
                problems.append(f"the string {key!r} is no valid UTF-16")
    for key in sorted(set(want) | set(seen)):
        if seen.get(key) != want.get(key):
            problems.append(f"{key} is {seen.get(key)!r}, not {want.get(key)!r}")
    translations = [child for info in by_key.get("VarFileInfo", []) for child in info[3]]
    pairs = [(t[0], list(struct.iter_unpack("<HH", t[1]))) for t in translations]
    if pairs != [("Translation", [(LANGUAGE, CODEPAGE)])]:
        problems.append(f"VarFileInfo holds {pairs}, not Translation 0x{LANGUAGE:04x}, 0x{CODEPAGE:04x}")


def check(path, expected, version):
    problems = []
    try:
        found = resources(path.read_bytes())
    except OSError as error:
        return [f"cannot be read: {error.strerror}"]
    except (Bad, ValueError) as error:
        return [f"its resources cannot be read: {error}"]
    for *_, stamps in found:
        if any(stamps):
            problems.append("a resource directory carries a time stamp")
            break

    manifests = [r for r in found if r[0] == RT_MANIFEST]
    if len(manifests) != 1:
        problems.append(f"{len(manifests)} manifests (RT_MANIFEST), not exactly one")
    for _, name, language, data, _ in manifests:
        if name != 1:
            problems.append(f"the manifest has the name {name!r}, not 1")
        try:
            elements = manifest_elements(data)
        except ET.ParseError as error:
            problems.append(f"manifest {name} (language 0x{language:x}) is no well-formed XML: {error}")
            continue
        for element in elements:
            if element not in expected["manifest"]:
                problems.append(f"manifest {name}: unexpected {describe(element)}")
        for element in expected["manifest"]:
            if elements.count(element) != 1:
                problems.append(f"manifest {name}: {elements.count(element)} times, not once, {describe(element)}")

    versions = [r for r in found if r[0] == RT_VERSION]
    if len(versions) != 1 or versions[0][1] != 1:
        names = ", ".join(str(r[1]) for r in versions)
        problems.append(f"{len(versions)} version resources (RT_VERSION){f' named {names}' if names else ''}, "
                        "not exactly one named 1")
    for *_, data, _ in versions:
        try:
            check_version(data, expected["strings"], version, problems)
        except (Bad, ValueError) as error:
            problems.append(f"the version resource cannot be read: {error}")

    icons = [r[1] for r in found if r[0] == RT_GROUP_ICON]
    if expected["icon"] and icons != [expected["icon"]]:
        problems.append(f"the icon groups are {icons}, not [{expected['icon']!r}]")
    return problems


def project_version(root):
    text = (root / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"^project\(\s*\S+\s+VERSION\s+([0-9]+(?:\.[0-9]+){0,3})\b", text, re.M)
    if not match:
        raise SystemExit("no project(... VERSION x.y.z) in CMakeLists.txt")
    return match.group(1)


def main(argv):
    root = Path(__file__).resolve().parent.parent
    version = project_version(root)
    folder = Path(argv[1]) if len(argv) > 1 else root / f"dist/windows/mirut_e-{version}-windows-x64"
    failed = False
    for name, expected in PROGRAMS.items():
        problems = check(folder / name, expected, version)
        if problems:
            failed = True
            print(f"{folder / name}:", file=sys.stderr, flush=True)
            for problem in problems:
                print(f"  {problem}", file=sys.stderr, flush=True)
        else:
            print(f"{name}: one manifest as expected, version {version} with every field", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
