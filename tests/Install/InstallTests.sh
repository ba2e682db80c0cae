#!/usr/bin/env bash
# Installs Orvella as a user would and checks it from the outside: every file in its place, the
# programs and the hosted plug-in find their models, manual and factory library, and the program
# started on a fresh desktop offers the factory library and installs it.
#   InstallTests.sh user    BUILD_DIR SOURCE_DIR TEST_PROGRAM   cmake --install into a scratch home, then uninstall
#   InstallTests.sh deb     BUILD_DIR SOURCE_DIR TEST_PROGRAM   cpack -G DEB, dpkg-deb -x into a scratch root
#   InstallTests.sh build   BUILD_DIR SOURCE_DIR STANDALONE     the standalone as a plain build leaves it
set -euo pipefail
mode="$1" build="$2" source="$3" program="$4"

if [ -z "${DISPLAY:-}" ]; then
    command -v xvfb-run > /dev/null || { echo "no display and no xvfb-run"; exit 77; }
    exec xvfb-run -a -s "-screen 0 1920x1200x24" bash "$0" "$@"
fi
for tool in xdotool cmp; do
    command -v "$tool" > /dev/null || { echo "$tool is missing (scripts/setup installs it)"; exit 77; }
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/orvella-install-XXXXXX")"
pid=""
cleanup() { [ -n "$pid" ] && kill -KILL "$pid" 2> /dev/null; rm -rf "$scratch"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A fresh user: nothing of the developer's settings, folders or download server, and temporary and
# lock files of its own, removed with the scratch folder.
export HOME="$scratch/home" TMPDIR="$scratch/tmp" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$TMPDIR" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME ORVELLA_DATA_DIR ORVELLA_DOWNLOAD_BASE ORVELLA_NAM_MODELS

# The files a prefix must hold, relative to it, one a line and sorted.
expected_share_files() {
    {
        printf '%s\n' bin/orvella bin/orvella-render bin/orvella-pack \
            share/applications/orvella.desktop share/mime/packages/orvella.xml \
            share/metainfo/invalid.kelvane_audio.orvella.metainfo.xml \
            share/man/man1/orvella.1.gz share/man/man1/orvella-render.1.gz share/man/man1/orvella-pack.1.gz \
            share/doc/orvella/changelog.gz \
            share/icons/hicolor/scalable/apps/orvella.svg \
            share/doc/orvella/copyright share/doc/orvella/OFL-Montserrat.txt share/doc/orvella/OFL-BitcountGridSingleInk.txt \
            "share/orvella/Orvella User Manual.html" \
            share/orvella/factory-library/Downloads/Orvella/Library.sfzlib \
            share/orvella/factory-library/Downloads/Orvella/version.txt
        for size in 16 24 32 48 64 128 256 512; do echo "share/icons/hicolor/${size}x${size}/apps/orvella.png"; done
        (cd "$source/Resources/NAM models" && for f in *; do echo "share/orvella/NAM models/$f"; done)
    } | sort
}

files_below() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort); }
# Everything below a folder, folders too, with each entry's kind: what "as before" compares.
tree_of() { [ -e "$1" ] && (cd "$1" && find . -printf '%y %p\n' | sort) || echo "(no $1)"; }
# What the desktop's cache tools write beside the entries and file types.
generated_caches() { grep -E '^share/(mime/[^p][^/]*|mime/(application|audio|text)/.*|applications/mimeinfo\.cache)$' || true; }

# The maker, named the same in each of them.
vendor="Kelvane Audio" vendor_url="https://kelvane-audio.invalid/orvella" vendor_email="orvella@kelvane-audio.invalid"

# Each manual page says what its program's --help says.
check_manual_pages() {
    local bin="$1" man="$2"
    for name in orvella orvella-render orvella-pack; do
        local page; page="$(gzip -dc "$man/$name.1.gz")" || fail "no manual page for $name"
        "$bin/$name" --help > "$scratch/help.txt" || fail "$name --help failed"
        [ -s "$scratch/help.txt" ] || fail "$name --help printed nothing"
        while IFS= read -r line; do
            line="${line#usage: }"; line="${line#"${line%%[! ]*}"}"
            [ -n "$line" ] || continue
            grep -qF -- "$line" <<< "$(sed -e 's/\\e/\\/g' -e 's/\\&//g' <<< "$page")" || fail "the $name page lacks: $line"
        done < "$scratch/help.txt"
        "$bin/$name" --version | grep -qx "$name $(cat "$source/VERSION")" || fail "$name --version"
        if command -v man > /dev/null; then
            local warnings; warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man/$name.1.gz" 2>&1 > /dev/null)"
            [ -z "$warnings" ] || fail "man warns about the $name page: $warnings"
        fi
    done
}

# Starts a program on the virtual desktop, accepts the first-run offer as a user does (Return) and
# waits until the factory library is installed in the data folder.
offer_installs_library() {
    local exe="$1" shipped="$2"
    local installed="$HOME/.local/share/Orvella/Library.sfzlib"
    "$exe" > "$scratch/program.log" 2>&1 &
    pid=$!
    local window=""
    for _ in $(seq 300); do
        kill -0 "$pid" 2> /dev/null || { cat "$scratch/program.log"; fail "$exe ended early"; }
        window=$(xdotool search --name '^Orvella$' 2> /dev/null | head -1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "no Orvella window appeared"
    # The offer follows the start-up check of the (local) download folder, within a moment; Return
    # then presses its Download button, and does nothing on the wait that follows.
    sleep 2
    for _ in $(seq 40); do
        [ -f "$installed" ] && break
        compgen -G "$HOME/.local/share/Orvella/*.part.sfzlib" > /dev/null && continue
        xdotool windowfocus --sync "$window" 2> /dev/null || true
        xdotool key Return
        sleep 1
    done
    for _ in $(seq 200); do
        [ -f "$installed" ] && cmp -s "$installed" "$shipped" && break
        sleep 0.1
    done
    if ! cmp -s "$installed" "$shipped"; then
        # What the screen showed, for a person to look at.
        if command -v xwd > /dev/null; then
            mkdir -p "$build/test-artifacts"
            xwd -root -silent > "$build/test-artifacts/install-$mode-offer.xwd" || true
        fi
        fail "the factory library was not installed from $shipped"
    fi
    kill -TERM "$pid"
    local status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || { cat "$scratch/program.log"; fail "the program ended with status $status"; }
    [ -f "$HOME/.config/Orvella/settings.xml" ] || fail "no settings in ~/.config/Orvella"
    [ -f "$HOME/.config/Orvella/standalone.settings" ] || fail "the window's settings are not in ~/.config/Orvella"
    [ ! -e "$HOME/.config/Orvella.settings" ] || fail "the window's settings went loose into ~/.config"
    [ ! -e "$HOME/.config/Kelvane Audio/Orvella" ] || fail "the program wrote into the old folder"
    echo "offered and installed the factory library ($(stat -c %s "$installed") bytes) from $shipped"
}

# The tests of the hosted plug-in and of the installed files, over an installed tree.
installed_tests() {
    local exe="$1" bundle="$2"
    ORVELLA_TEST_INSTALLED_PROGRAM="$exe" ORVELLA_TEST_VST3_BUNDLE="$bundle" "$program" \
        --gtest_filter='InstalledLayout.*:HostedVst3.BundleDescribesAnInstrumentAndPlaysItsState:HostedVst3.ShippedAmplifierModelChangesTheSound' \
        > "$scratch/gtest.log" 2>&1 || { cat "$scratch/gtest.log"; fail "the tests over the installed files failed"; }
    grep -q "\[  PASSED  \] 3 tests" "$scratch/gtest.log" || { cat "$scratch/gtest.log"; fail "not all three tests ran"; }
    grep '^\[       OK' "$scratch/gtest.log"
}

case "$mode" in
build)
    offer_installs_library "$program" "$(dirname "$program")/factory-library/Downloads/Orvella/Library.sfzlib"
    ;;

user)
    prefix="$HOME/.local"
    mkdir -p "$prefix/share/applications"
    printf '%s\n' "[Desktop Entry]" "Type=Application" "Name=Someone Else" "Exec=someone-else" \
        > "$prefix/share/applications/someone-else.desktop"
    tree_of "$prefix" > "$scratch/prefix-before"
    tree_of "$HOME/.vst3" > "$scratch/vst3-before"
    ORVELLA_BUILD_DIR="$build" "$source/scripts/install" --no-build "$prefix" > "$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log"; fail "scripts/install failed"; }

    # The prefix holds exactly the files (and the desktop's caches), and ~/.vst3 the bundle with links
    # to the shared files.
    { expected_share_files; printf '%s\n' share/orvella/install-manifest.txt share/orvella/install-folders.txt \
        share/orvella/install-caches.txt share/applications/someone-else.desktop; } | sort > "$scratch/expected"
    files_below "$prefix" > "$scratch/found-all"
    generated_caches < "$scratch/found-all" > "$scratch/caches"
    grep -qx share/mime/mime.cache "$scratch/caches" || fail "the install did not refresh the file types"
    grep -vxF -f "$scratch/caches" "$scratch/found-all" > "$scratch/found"
    diff -u "$scratch/expected" "$scratch/found" || fail "the prefix does not hold what it should"
    check_manual_pages "$prefix/bin" "$prefix/share/man/man1"
    grep -qx "X-Vendor=$vendor" "$prefix/share/applications/orvella.desktop" || fail "the desktop entry does not name the maker"
    grep -qF "<developer_name>$vendor</developer_name>" "$prefix/share/metainfo/invalid.kelvane_audio.orvella.metainfo.xml" ||
        fail "the software centres' description does not name the maker"
    if command -v appstreamcli > /dev/null; then
        appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/invalid.kelvane_audio.orvella.metainfo.xml" ||
            fail "the software centres' description is not valid"
    fi
    printf '%s\n' "Orvella.vst3/Contents/Resources/NAM models" "Orvella.vst3/Contents/Resources/Orvella User Manual.html" \
        Orvella.vst3/Contents/Resources/factory-library Orvella.vst3/Contents/x86_64-linux/Orvella.so | sort > "$scratch/expected"
    files_below "$HOME/.vst3" > "$scratch/found"
    diff -u "$scratch/expected" "$scratch/found" || fail "~/.vst3 does not hold the bundle as it should"
    [ "$(readlink "$HOME/.vst3/Orvella.vst3/Contents/Resources/factory-library")" = "$prefix/share/orvella/factory-library" ] ||
        fail "the bundle's factory library does not link to the installed one"
    [ -x "$prefix/bin/orvella" ] || fail "bin/orvella is not executable"
    grep -qx "Exec=orvella %f" "$prefix/share/applications/orvella.desktop" || fail "the desktop entry does not start orvella"
    grep -q "^MimeType=.*audio/x-sfz;application/x-sfzlib;" "$prefix/share/applications/orvella.desktop" || fail "no file types"
    if command -v desktop-file-validate > /dev/null; then
        desktop-file-validate "$prefix/share/applications/orvella.desktop" || fail "the desktop entry is not valid"
    fi
    if command -v update-mime-database > /dev/null; then
        grep -q "audio/x-sfz:\*\.sfz" "$prefix/share/mime/globs2" || fail ".sfz is not associated"
        grep -q "application/x-sfzlib:\*\.sfzlib" "$prefix/share/mime/globs2" || fail ".sfzlib is not associated"
    fi

    installed_tests "$prefix/bin/orvella" "$HOME/.vst3/Orvella.vst3"
    offer_installs_library "$prefix/bin/orvella" "$prefix/share/orvella/factory-library/Downloads/Orvella/Library.sfzlib"

    # The uninstall removes exactly the manifest's files; what the user and the program made stays.
    manifest="$prefix/share/orvella/install-manifest.txt"
    cp "$manifest" "$scratch/manifest"
    # A manifest that names a file outside the install does not get it removed.
    echo "keep" > "$scratch/outside.txt"
    echo "$scratch/outside.txt" >> "$manifest"
    "$source/scripts/install" --uninstall "$prefix" > "$scratch/uninstall.log" || { cat "$scratch/uninstall.log"; fail "uninstall failed"; }
    while IFS= read -r file; do
        [ -n "$file" ] || continue
        { [ -e "$file" ] || [ -L "$file" ]; } && fail "$file is still there"
    done < "$scratch/manifest"
    [ -f "$prefix/share/applications/someone-else.desktop" ] || fail "the uninstall removed another program's file"
    [ -f "$scratch/outside.txt" ] || fail "the uninstall removed a file outside the install"
    [ -f "$HOME/.local/share/Orvella/Library.sfzlib" ] || fail "the uninstall removed the user's installed library"
    [ -f "$HOME/.config/Orvella/settings.xml" ] || fail "the uninstall removed the user's settings"
    [ ! -e "$prefix/share/orvella" ] && [ ! -e "$HOME/.vst3/Orvella.vst3" ] || fail "empty folders of ours are left"
    # Once the file outside the install and the user's own library (checked above) are set aside,
    # the prefix and ~/.vst3 are as they were.
    rm -rf "$scratch/outside.txt" "$HOME/.local/share/Orvella"
    tree_of "$prefix" > "$scratch/prefix-after"
    diff -u "$scratch/prefix-before" "$scratch/prefix-after" || fail "the prefix is not as it was before the install"
    tree_of "$HOME/.vst3" > "$scratch/vst3-after"
    diff -u "$scratch/vst3-before" "$scratch/vst3-after" || fail "~/.vst3 is not as it was before the install"
    echo "uninstalled $(wc -l < "$scratch/manifest") files"
    ;;

deb)
    command -v dpkg-deb > /dev/null && command -v cpack > /dev/null || { echo "dpkg-deb or cpack is missing"; exit 77; }
    version="$(cat "$source/VERSION")"
    (cd "$build" && cpack -G DEB -B "$scratch/package" > "$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack failed"; }
    deb="$scratch/package/orvella_${version}_amd64.deb"
    [ -f "$deb" ] || { ls "$scratch/package"; fail "no orvella_${version}_amd64.deb"; }
    [ "$(dpkg-deb -f "$deb" Package)" = orvella ] || fail "wrong package name"
    [ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "wrong architecture"
    [ "$(dpkg-deb -f "$deb" Maintainer)" = "$vendor <$vendor_email>" ] || fail "the package names another maker"
    [ "$(dpkg-deb -f "$deb" Homepage)" = "$vendor_url" ] || fail "the package names another home page"
    if command -v lintian > /dev/null; then
        # Errors and warnings fail; what lintian only suggests (info, pedantic) is shown.
        lintian --pedantic --display-info "$deb" > "$scratch/lintian.txt" 2>&1 || true
        cat "$scratch/lintian.txt"
        ! grep -E '^[EW]: ' "$scratch/lintian.txt" > /dev/null || fail "lintian reports errors or warnings"
    fi
    depends="$(dpkg-deb -f "$deb" Depends)"
    for library in libc6 libstdc++6 libasound2 libcurl3-gnutls libfreetype6 libx11-6; do
        [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
    done
    echo "Depends: $depends"

    root="$scratch/root"
    dpkg-deb -x "$deb" "$root"
    { expected_share_files | sed 's|^|usr/|'; echo usr/lib/vst3/Orvella.vst3/Contents/x86_64-linux/Orvella.so; } | sort > "$scratch/expected"
    files_below "$root" > "$scratch/found"
    diff -u "$scratch/expected" "$scratch/found" || fail "the package does not hold what it should"
    empty="$(find "$root" -type d -empty)"
    [ -z "$empty" ] || fail "the package holds empty folders: $empty"
    for binary in usr/bin/orvella usr/bin/orvella-render usr/bin/orvella-pack usr/lib/vst3/Orvella.vst3/Contents/x86_64-linux/Orvella.so; do
        file "$root/$binary" | grep -q ", stripped" || fail "$binary is not stripped"
    done
    check_manual_pages "$root/usr/bin" "$root/usr/share/man/man1"

    installed_tests "$root/usr/bin/orvella" "$root/usr/lib/vst3/Orvella.vst3"
    offer_installs_library "$root/usr/bin/orvella" "$root/usr/share/orvella/factory-library/Downloads/Orvella/Library.sfzlib"
    echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
    ;;

*)
    fail "unknown mode $mode"
    ;;
esac
