#!/usr/bin/env python3
"""Reads a Windows program's resources back (with icoutils' wrestool) and
checks them: the manifest's settings, the version information against the
expected version and file name, and the main icon's sizes.

Usage: check_exe_resources.py PROGRAM.exe VERSION ICON_ID [window]
A window also needs version 6 of the common controls in its manifest.
Prints what it found; exits 1 with the reasons when something is wrong."""

import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"


def resource(program, kind, name=None):
    command = ["wrestool", "--extract", "--raw", f"--type={kind}"]
    if name is not None:
        command.append(f"--name={name}")
    result = subprocess.run(command + [program], capture_output=True, check=False)
    return result.stdout


COMMON_CONTROLS = "Microsoft.Windows.Common-Controls"


def manifest_problems(text, window):
    problems = []
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        return [f"the manifest is not XML: {error}"]

    def values(tag):
        return [e.text.strip() if e.text else "" for e in root.iter() if e.tag.endswith("}" + tag)]

    def namespace_of(tag):
        return [e.tag[1:].split("}")[0] for e in root.iter() if e.tag.endswith("}" + tag)]

    if values("longPathAware") != ["true"]:
        problems.append(f"longPathAware is {values('longPathAware')}, not true")
    elif namespace_of("longPathAware") != ["http://schemas.microsoft.com/SMI/2016/WindowsSettings"]:
        problems.append(f"longPathAware in namespace {namespace_of('longPathAware')}")
    if values("activeCodePage") != ["UTF-8"]:
        problems.append(f"activeCodePage is {values('activeCodePage')}, not UTF-8")
    elif namespace_of("activeCodePage") != ["http://schemas.microsoft.com/SMI/2019/WindowsSettings"]:
        problems.append(f"activeCodePage in namespace {namespace_of('activeCodePage')}")
    supported = [e.get("Id", "").lower() for e in root.iter() if e.tag.endswith("}supportedOS")]
    if WINDOWS_10 not in supported:
        problems.append(f"Windows 10 is not among the supported systems {supported}")
    levels = [e.get("level") for e in root.iter() if e.tag.endswith("}requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        problems.append(f"requested execution level {levels}")
    if window:
        controls = [e.get("version") for e in root.iter()
                    if e.tag.endswith("}assemblyIdentity") and e.get("name") == COMMON_CONTROLS]
        if controls != ["6.0.0.0"]:
            problems.append(f"the common controls in the manifest: {controls}, not 6.0.0.0")
    return problems


def version_nodes(data, at=0, end=None):
    """The VS_VERSIONINFO tree: (key, value bytes, value type, children)."""
    end = len(data) if end is None else end
    nodes = []
    while at + 6 <= end:
        length, value_length, value_type = struct.unpack_from("<HHH", data, at)
        if length == 0:
            break
        node_end = at + length
        key_end = at + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if value_type == 1 else value_length
        value = data[value_at:value_at + value_size]
        children_at = (value_at + value_size + 3) & ~3
        nodes.append((key, value, value_type, version_nodes(data, children_at, node_end)))
        at = (node_end + 3) & ~3
    return nodes


def version_problems(data, version, file_name):
    problems = []
    nodes = version_nodes(data)
    if not nodes or nodes[0][0] != "VS_VERSION_INFO":
        return ["no VS_VERSION_INFO"], {}
    _, fixed, _, children = nodes[0]
    if len(fixed) < 52 or struct.unpack_from("<I", fixed, 0)[0] != 0xFEEF04BD:
        return ["no fixed file information"], {}
    numbers = [int(n) for n in version.split(".")] + [0]
    expected = ((numbers[0] << 16) | numbers[1], (numbers[2] << 16) | numbers[3])
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", fixed, 8)
    shown = lambda ms, ls: f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    if (file_ms, file_ls) != expected:
        problems.append(f"file version {shown(file_ms, file_ls)}, not {version}")
    if (product_ms, product_ls) != expected:
        problems.append(f"product version {shown(product_ms, product_ls)}, not {version}")
    strings = {}
    for key, _, _, tables in children:
        if key == "StringFileInfo":
            for _, _, _, entries in tables:
                for name, value, _, _ in entries:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    for name, wanted in (("FileVersion", version), ("ProductVersion", version),
                         ("OriginalFilename", file_name), ("ProductName", "Tolvane")):
        if strings.get(name) != wanted:
            problems.append(f"{name} is {strings.get(name)!r}, not {wanted!r}")
    if not strings.get("FileDescription"):
        problems.append("no FileDescription")
    return problems, strings


def icon_problems(program, icon_id):
    group = resource(program, RT_GROUP_ICON, icon_id)
    if len(group) < 6:
        return [f"no icon group {icon_id}"], []
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    sizes = []
    for i in range(count):
        width, height = struct.unpack_from("<BB", group, 6 + 14 * i)
        image_id = struct.unpack_from("<H", group, 6 + 14 * i + 12)[0]
        if len(resource(program, RT_ICON, image_id)) == 0:
            return [f"icon image {image_id} is missing"], []
        sizes.append((width or 256, height or 256))
    problems = []
    if kind != 1:
        problems.append(f"icon group {icon_id} is of type {kind}")
    for size in ((16, 16), (32, 32), (48, 48)):
        if size not in sizes:
            problems.append(f"the icon has no {size[0]}x{size[1]} image (has {sizes})")
    return problems, sizes


def main():
    program, version, icon_id = sys.argv[1], sys.argv[2], sys.argv[3]
    window = sys.argv[4:] == ["window"]
    name = os.path.basename(program)
    problems = []
    manifest = resource(program, RT_MANIFEST, 1)
    if not manifest:
        problems.append("no manifest (resource 24/1)")
    else:
        problems += manifest_problems(manifest, window)
    data = resource(program, RT_VERSION)
    if not data:
        problems.append("no version information")
        strings = {}
    else:
        found, strings = version_problems(data, version, name)
        problems += found
    found, sizes = icon_problems(program, icon_id)
    problems += found
    for problem in problems:
        print(f"{name}: {problem}", file=sys.stderr)
    if problems:
        return 1
    controls = ", common controls 6" if window else ""
    print(f"   {name}: manifest (long paths, UTF-8, Windows 10{controls}), version {strings['FileVersion']}, "
          f"icon {icon_id} {' '.join(f'{w}x{h}' for w, h in sorted(sizes))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
