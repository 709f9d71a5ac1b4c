#!/usr/bin/env python3
"""Reads the macOS bundle's information list and both entitlements files with a plist parser and
checks their keys and values.

usage: check_bundle_files.py INFO_PLIST RELEASE_ENTITLEMENTS DEBUG_ENTITLEMENTS MINIMUM_MACOS
"""
import plistlib
import sys


def load(path):
    with open(path, "rb") as f:
        return plistlib.load(f)


def main():
    info_path, release_path, debug_path, minimum = sys.argv[1:5]
    failures = []

    def expect(what, actual, wanted):
        if actual != wanted:
            failures.append(f"{what}: {actual!r}, expected {wanted!r}")

    info = load(info_path)
    expect("CFBundleIdentifier", info.get("CFBundleIdentifier"), "app.veltrano.desktop")
    expect("CFBundleExecutable", info.get("CFBundleExecutable"), "Veltrano")
    expect("CFBundleName", info.get("CFBundleName"), "Veltrano")
    expect("CFBundlePackageType", info.get("CFBundlePackageType"), "APPL")
    expect("CFBundleDevelopmentRegion", info.get("CFBundleDevelopmentRegion"), "de")
    expect("CFBundleLocalizations", info.get("CFBundleLocalizations"), ["de", "en", "sq"])
    expect("NSPrincipalClass", info.get("NSPrincipalClass"), "NSApplication")
    expect("NSHighResolutionCapable", info.get("NSHighResolutionCapable"), True)
    expect("LSMinimumSystemVersion", info.get("LSMinimumSystemVersion"), minimum)
    version = info.get("CFBundleShortVersionString", "")
    if not version or "@" in version or "$" in version:
        failures.append(f"CFBundleShortVersionString not filled in: {version!r}")
    expect("CFBundleVersion", info.get("CFBundleVersion"), version)
    schemes = [s for t in info.get("CFBundleURLTypes", []) for s in t.get("CFBundleURLSchemes", [])]
    expect("link schemes", schemes, ["veltrano"])
    for key, value in info.items():
        if isinstance(value, str) and ("@" in value or "${" in value):
            failures.append(f"{key} not filled in: {value!r}")

    common = {
        "com.apple.security.app-sandbox": True,
        "com.apple.security.network.client": True,
        "com.apple.security.files.user-selected.read-write": True,
        "com.apple.security.print": True,
    }
    # A debugger may attach only to a development build: notarisation refuses get-task-allow.
    expect("release entitlements", load(release_path), common)
    expect("debug entitlements", load(debug_path), {**common, "com.apple.security.get-task-allow": True})

    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
