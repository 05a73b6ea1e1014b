#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2024-2026 Tessaryn
# Checks the desktop integration and builds the Debian package: validates the
# desktop file, the AppStream metadata, the MIME types and the thumbnailer
# entry, checks that they name the same id and file types, checks the icons
# against their generator, installs into a scratch folder and asks the MIME
# database and the thumbnailer there, then builds the package and lists it.
# Every check runs; the exit status is non-zero when any failed.
# Usage: tools/package-check.sh   (BUILD_DIR: the package build, default build-package)
set -uo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh desktop-file-utils appstream libxml2-utils shared-mime-info libglib2.0-bin dpkg-dev file \
    gzip python3 lintian || exit 1

id=org.tessaryn.Quorvane
build_dir=${BUILD_DIR:-build-package}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() {
    local name=$1
    shift
    if "$@" >"$work/out" 2>&1; then
        echo "ok: $name"
    else
        echo "FAILED: $name"
        sed 's/^/    /' "$work/out"
        failed=$((failed + 1))
    fi
}

# --- The files as written ---------------------------------------------------
check "desktop file is valid" desktop-file-validate "packaging/$id.desktop"
check "AppStream metadata is valid" appstreamcli validate --no-net "packaging/$id.metainfo.xml"
check "MIME types are well-formed XML" xmllint --noout "packaging/$id.mime.xml"

key() { sed -n "s/^$2=//p" "$1"; }
types_of_mime() { grep -o 'mime-type type="[^"]*"' "packaging/$id.mime.xml" | cut -d'"' -f2 | sort; }
types_of_list() { tr ';' '\n' | sed '/^$/d' | sort; }
same_ids() {
    [ "$(key "packaging/$id.desktop" Icon)" = "$id" ] &&
        grep -q "<id>$id</id>" "packaging/$id.metainfo.xml" &&
        grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "packaging/$id.metainfo.xml"
}
same_types() {
    local mime desktop thumbnailer metainfo
    mime=$(types_of_mime)
    desktop=$(key "packaging/$id.desktop" MimeType | types_of_list)
    thumbnailer=$(key "packaging/$id.thumbnailer" MimeType | types_of_list)
    metainfo=$(grep -o '<mediatype>[^<]*' "packaging/$id.metainfo.xml" | cut -d'>' -f2 | sort)
    echo "MIME: $mime" | tr '\n' ' '
    [ "$(echo "$mime" | wc -l)" -eq 4 ] && [ "$mime" = "$desktop" ] && [ "$mime" = "$thumbnailer" ] &&
        [ "$mime" = "$metainfo" ]
}
thumbnailer_entry() {
    [ "$(grep -v '^#' "packaging/$id.thumbnailer" | head -n 1)" = "[Thumbnailer Entry]" ] &&
        [ "$(key "packaging/$id.thumbnailer" Exec)" = "quorvane-thumbnailer -s %s %i %o" ] &&
        [ "$(key "packaging/$id.thumbnailer" TryExec)" = "quorvane-thumbnailer" ]
}
check "desktop file, metainfo and icon share the id $id" same_ids
check "MIME XML, desktop file, thumbnailer and metainfo name the same four types" same_types
check "thumbnailer entry" thumbnailer_entry

icons_match() {
    python3 tools/make-icon.py "$work/icon-96.png" && cmp "$work/icon-96.png" res/Quorvane.png || return 1
    local size
    for size in 16 24 32 48 64 128 256; do
        python3 tools/make-icon.py "$work/icon-$size.png" --size "$size" &
    done
    wait
    for size in 16 24 32 48 64 128 256; do
        cmp "$work/icon-$size.png" "packaging/icons/quorvane-$size.png" || return 1
    done
}
check "icons are what tools/make-icon.py draws" icons_match

# Every source file we wrote names its licence in its first lines.
licence_lines() {
    local missing
    missing=$(git ls-files -- '*.cpp' '*.h' '*.sh' '*.py' '*CMakeLists.txt' .ci/run 'packaging/*.desktop' \
        'packaging/*.thumbnailer' 'packaging/*.xml' 'packaging/*.1' | while read -r file; do
        head -n 5 "$file" | grep -q 'SPDX-License-Identifier: ' || echo "$file"
    done)
    [ -z "$missing" ] || { echo "without an SPDX-License-Identifier line: $missing"; return 1; }
}
if git rev-parse --git-dir >/dev/null 2>&1; then
    check "every source file names its licence (SPDX)" licence_lines
else
    echo "skipped: the SPDX lines (not a git checkout)"
fi

# --- Build and install ---------------------------------------------------------
configure_and_build() {
    # Debian's hardening flags, as a package build would use them. Without
    # precompiled headers: a file that forgets an include fails here.
    CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
        LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
        cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
        -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
        -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCH=OFF -DQUORVANE_BUILD_FUZZ=OFF &&
        cmake --build "$build_dir" -j "${JOBS:-2}"
}
check "release build with Debian's flags" configure_and_build

# The modules' folder is in the library folder GNUInstallDirs chose
# (lib/<multiarch triplet> on Debian).
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build_dir/CMakeCache.txt" 2>/dev/null)
expected=(
    usr/bin/quorvane
    usr/bin/quorvane-thumbnailer
    "usr/share/applications/$id.desktop"
    "usr/share/metainfo/$id.metainfo.xml"
    "usr/share/mime/packages/$id.xml"
    "usr/share/thumbnailers/$id.thumbnailer"
    "usr/${libdir:-lib}/quorvane/plugins/libquorvane_video.so"
    usr/share/man/man1/quorvane.1.gz
    usr/share/man/man1/quorvane-thumbnailer.1.gz
    usr/share/doc/quorvane/copyright
    usr/share/doc/quorvane/changelog.gz
)
for size in 16 24 32 48 64 96 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x$size/apps/$id.png")
done

root=$work/root
installed_files() {
    DESTDIR=$root cmake --install "$build_dir" >/dev/null || return 1
    local path
    for path in "${expected[@]}"; do
        [ -f "$root/$path" ] || { echo "missing: /$path"; return 1; }
    done
}
check "cmake --install puts every file in place" installed_files

content_types() {
    # The installed MIME types, looked up as the desktop does: by the name's
    # ending, and by the "ILDA" magic for an ILDA file of another name.
    update-mime-database "$root/usr/share/mime" >/dev/null 2>&1 || return 1
    cp examples/quorvane-demo.ild "$work/show.ild"
    cp examples/quorvane-demo.ild "$work/show-without-ending"
    printf '\000\004\000\001\377\200' >"$work/p.pic"
    printf '\000\026\000\000\001\377' >"$work/c.ccat"
    local file want got
    for pair in show.ild:application/x-ilda show-without-ending:application/x-ilda p.pic:application/x-brennix-picture \
        c.ccat:application/x-brennix-catalog; do
        file=${pair%%:*}
        want=${pair#*:}
        got=$(XDG_DATA_DIRS="$root/usr/share:/usr/share" XDG_DATA_HOME="$work/nohome" \
            gio info -a standard::content-type "$work/$file" | sed -n 's/.*standard::content-type: //p')
        echo "$file: $got"
        [ "$got" = "$want" ] || return 1
    done
}
check "installed MIME types recognise the files" content_types

# The shared libraries the installed program and its modules link directly,
# with the Debian package each comes from and the licence of that package's
# main files (its copyright file's "Files: *"), so that a reviewer sees at a
# glance that each fits the program's GPL-3.0-or-later. A library that no
# package provides fails.
libraries_and_licences() {
    local binaries=("$root/usr/bin/quorvane" "$root/usr/bin/quorvane-thumbnailer"
        "$root/usr/${libdir:-lib}"/quorvane/plugins/*.so)
    local binary needed library package licence missing=0
    for binary in "${binaries[@]}"; do
        for needed in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
            # The dynamic loader itself is listed by its path, every other library by its name.
            library=$(ldd "$binary" | awk -v name="$needed" '$1 == name { print $3 } $1 ~ ("/" name "$") { print $1 }')
            package=""
            [ -n "$library" ] && package=$(dpkg -S "$library" 2>/dev/null || dpkg -S "/usr$library" 2>/dev/null ||
                dpkg -S "$(readlink -f "$library")" 2>/dev/null)
            package=${package%%:*}
            if [ -z "$package" ]; then
                echo "no package provides $needed (needed by $(basename "$binary"))"
                missing=1
                continue
            fi
            licence=$(awk -v RS= '/^Files: \*/ { if (match($0, /\nLicense: *[^\n]*/)) print substr($0, RSTART + 10, RLENGTH - 10) }' \
                "/usr/share/doc/$package/copyright" 2>/dev/null | head -n 1 | sed 's/^ *//')
            printf '%-24s %-24s %s\n' "$needed" "$package" "${licence:-see /usr/share/doc/$package/copyright}"
        done
    done | sort -u
    [ "$missing" -eq 0 ]
}
echo "==== shared libraries the installed program and modules link: library, Debian package, licence"
if libraries_and_licences; then
    echo "ok: every shared library comes from a Debian package"
else
    echo "FAILED: every shared library comes from a Debian package"
    failed=$((failed + 1))
fi

thumbnail_as_file_managers_do() {
    # The entry's command with %s, %i and %o filled in, run with the
    # installed program, without a display or a runtime folder.
    local command
    command=$(key "$root/usr/share/thumbnailers/$id.thumbnailer" Exec)
    command=${command//%s/128}
    command=${command//%i/examples/quorvane-demo.ild}
    command=${command//%o/$work/thumbnail.png}
    command=${command/#quorvane-thumbnailer/$root/usr/bin/quorvane-thumbnailer}
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR $command || return 1
    file "$work/thumbnail.png" | tee /dev/stderr | grep -q "PNG image data, 128 x 128"
}
check "the thumbnailer entry's command writes a 128 x 128 PNG" thumbnail_as_file_managers_do

# --- The package ---------------------------------------------------------------
package=""
build_package() {
    (cd "$build_dir" && cpack -G DEB) || return 1
    package=$(ls "$build_dir"/quorvane_*.deb | head -n 1)
    [ -n "$package" ]
}
check "cpack -G DEB builds the package" build_package

if [ -n "$package" ]; then
    echo "==== $package"
    dpkg-deb --field "$package"
    echo "==== contents"
    dpkg-deb --contents "$package" | awk '{ print $NF }' | sed 's|^\./||' | tee "$work/contents"
    package_fields() {
        dpkg-deb --field "$package" Depends | grep -q 'libqt6widgets6' &&
            dpkg-deb --field "$package" Depends | grep -q 'libc6' &&
            [ "$(dpkg-deb --field "$package" Recommends)" = "qt6-translations-l10n" ] &&
            [ "$(dpkg-deb --field "$package" Section)" = "graphics" ]
    }
    package_contents() {
        local path
        for path in "${expected[@]}"; do
            grep -qx "$path" "$work/contents" || { echo "missing: /$path"; return 1; }
        done
    }
    check "package fields (Depends from the libraries, Recommends, Section)" package_fields
    check "package holds every installed file" package_contents
    if command -v lintian >/dev/null 2>&1; then
        check "lintian finds no errors or warnings" \
            sh -c "lintian --tag-display-limit 0 '$package' 2>&1 | tee /dev/stderr | { ! grep -q '^[EW]:'; }"
    else
        echo "skipped: lintian (not installed)"
    fi
fi

echo "package check: $failed failed"
[ "$failed" -eq 0 ]
