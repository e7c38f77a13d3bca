#!/usr/bin/env bash
# The installed game, checked as a packager and a player's desktop would see it. CTest runs one
# check per test (CMakeLists.txt):
#   install_checks.sh CHECK BUILD_DIR SOURCE_DIR APP_ID VERSION BINDIR
# `stage` and `package` make what the others read: a 'cmake --install' tree in
# BUILD_DIR/install-test/stage and the .deb in BUILD_DIR/install-test/deb. Every run of the game
# is headless, on a fresh data dir, with the shop's check pointed at loopback.
set -euo pipefail
check=$1 build=$2 source=$3 app_id=$4 version=$5 bindir=$6
work=$build/install-test
stage=$work/stage
debs=$work/deb

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# What the tree holds under its prefix, one path a line: the binary, the levels, the menu entry,
# the icons, the metainfo.
expected_files() {
    echo "$bindir/volleybricks"
    for f in "$source"/data/levels/*; do echo "share/volleybricks/levels/${f##*/}"; done
    echo "share/applications/$app_id.desktop"
    echo "share/metainfo/$app_id.metainfo.xml"
    for size in 48 64 128 256; do echo "share/icons/hicolor/${size}x$size/apps/$app_id.png"; done
    echo "share/icons/hicolor/scalable/apps/$app_id.svg"
}

# A PNG's width, height and colour type from its header ("64 64 6" for 64 px RGBA).
png_shape() {
    local h
    h=$(od -An -tu1 -j16 -N10 "$1" | tr -s ' \n' ' ')
    set -- $h
    echo "$(($1 << 24 | $2 << 16 | $3 << 8 | $4)) $(($5 << 24 | $6 << 16 | $7 << 8 | $8)) ${10}"
}

# Runs the game under ROOT (a prefix) as a player would, by its installed path: --version, then
# a level through the installed levels. The level's first brick is given a health no shipped
# level has, so the dump proves which levels were read.
run_installed() {
    local root=$1 game=$1/$bindir/volleybricks data out
    [ -x "$game" ] || fail "no executable $game"
    out=$("$game" --version) || fail "--version exited $?"
    [ "$out" = "Volley Bricks $version" ] || fail "--version printed '$out', not 'Volley Bricks $version'"

    local level3=$root/share/volleybricks/levels/3-3
    # The first non-zero value of the health file is the first brick's (every other cell holds
    # 0), wherever the board stands on the map.
    sed -i -E '0,/(^| )[1-9][0-9]*/s//\14321/' "$level3"
    data=$(mktemp -d)
    trap 'rm -rf "$data"' RETURN
    "$game" --headless --frames 120 --scene play --mode level --level 3 --data-dir "$data" \
        --connectivity-url http://127.0.0.1:9/ --dump-state "$data/dump.json" || fail "the level run exited $?"
    grep -q '"scene":"main_scene"' "$data/dump.json" || fail "the level run did not reach the play scene"
    grep -q '"brick_health":4321' "$data/dump.json" || fail "the level's bricks did not come from $level3"

    # Without its levels the game says so in one line and exits 1, whatever source tree is about.
    mv "$root/share/volleybricks/levels" "$root/levels.away"
    local rc=0
    out=$("$game" --headless --frames 5 --data-dir "$data" --connectivity-url http://127.0.0.1:9/ 2>&1) || rc=$?
    mv "$root/levels.away" "$root/share/volleybricks/levels"
    [ "$rc" = 1 ] || fail "without levels the game exited $rc, not 1: $out"
    [ "$(printf '%s\n' "$out" | wc -l)" = 1 ] || fail "without levels the game printed more than one line: $out"
    case $out in *"cannot find the levels"*) ;; *) fail "without levels the game said: $out" ;; esac
}

case $check in
stage)
    rm -rf "$stage"
    cmake --install "$build" --prefix "$stage" >/dev/null
    ;;
tree)
    diff <(expected_files | sort) <(cd "$stage" && find . -type f -printf '%P\n' | sort) ||
        fail "the installed tree differs from what it should hold (< missing, > unexpected)"
    for size in 48 64 128 256; do
        shape=$(png_shape "$stage/share/icons/hicolor/${size}x$size/apps/$app_id.png")
        [ "$shape" = "$size $size 6" ] || fail "the $size px icon is '$shape' (width height colour type), not '$size $size 6'"
    done
    grep -q '<svg[^>]*viewBox="0 0 256 256"' "$stage/share/icons/hicolor/scalable/apps/$app_id.svg" ||
        fail "the scalable icon is not a square SVG"
    ;;
desktop_entry)
    entry=$stage/share/applications/$app_id.desktop
    desktop-file-validate "$entry"
    for line in "Type=Application" "Name=Volley Bricks" "Exec=volleybricks" "Icon=$app_id" "Categories=Game;ArcadeGame;"; do
        grep -qxF "$line" "$entry" || fail "$entry has no line '$line'"
    done
    ;;
metainfo)
    info=$stage/share/metainfo/$app_id.metainfo.xml
    appstreamcli validate --no-net --pedantic "$info"
    for piece in "<id>$app_id</id>" "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
        "<release version=\"$version\"" "<content_rating type=\"oars-1.1\"" "<category>ArcadeGame</category>" \
        "/level_aiming.png</image>"; do
        grep -qF "$piece" "$info" || fail "$info has no '$piece'"
    done
    ;;
staged_game_runs)
    root=$(mktemp -d)
    trap 'rm -rf "$root"' EXIT
    cp -a "$stage/." "$root"
    run_installed "$root"
    ;;
package)
    rm -rf "$debs"
    cpack --config "$build/CPackConfig.cmake" -B "$debs" >/dev/null
    ;;
deb_contents)
    deb=$debs/volleybricks_${version}_$(dpkg --print-architecture).deb
    [ -f "$deb" ] || fail "no package $deb"
    diff <(expected_files | sed 's|^|usr/|' | sort) \
        <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort) ||
        fail "the package's files differ from the install rules' (< missing, > unexpected)"
    [ "$(dpkg-deb -f "$deb" Package)" = volleybricks ] || fail "package name"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
    [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "package section"
    depends=$(dpkg-deb -f "$deb" Depends)
    # The libraries the binary links come from dpkg-shlibdeps; the ones the game opens at run
    # time (SDL_mixer, SDL_image, libcurl) are named by hand and must be there all the same.
    for dep in fonts-dejavu-core libsdl2-2.0-0 libsdl2-ttf-2.0-0 libbox2d2 libsqlite3-0 libcurl4 \
        libsdl2-mixer-2.0-0 libsdl2-image-2.0-0; do
        case ", $depends," in *", $dep "* | *", $dep,"*) ;; *) fail "the package does not depend on $dep: $depends" ;; esac
    done
    [ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] || fail "the package has no long description"
    ;;
deb_runs_unpacked)
    deb=$debs/volleybricks_${version}_$(dpkg --print-architecture).deb
    root=$(mktemp -d)
    trap 'rm -rf "$root"' EXIT
    dpkg-deb -x "$deb" "$root"
    run_installed "$root/usr"
    ;;
*)
    fail "unknown check '$check'"
    ;;
esac
