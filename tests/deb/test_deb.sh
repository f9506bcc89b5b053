#!/usr/bin/env bash
# The Debian package as a user gets it: tools/make-deb builds it, lintian checks it (no error, no
# warning that packaging/lintian-overrides does not explain), apt-get installs the file; then the
# installed programs in /usr/bin print their help, man finds both pages, the menu entries and the
# AppStream metadata validate, their icons and commands are in the package, LEXIDRIL's action
# runs the sample exam in a terminal (tmux), and its menu command, run as the desktop runs it
# (no terminal) under Xvfb, opens its window with the help and with a file given for %f. apt-get remove --purge must leave no file of
# the package behind.
# The build tree (build/release) is not touched: the package has its own build in build/deb. The
# package is removed again whatever happens, also when a check fails or the test is stopped; an
# installation that was there before the test belongs to the user, so the test is skipped (77).
# Needs root or sudo without a password (skipped otherwise). Concurrent runs wait for each other.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
PKG=lexiglyph
SKIP=77
failures=0
check() {  # check DESCRIPTION COMMAND...: runs the command, reports and counts a failure
  local what=$1
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
installed() { dpkg-query -W -f='${Status}' "$PKG" 2>/dev/null | grep -q 'install ok installed'; }

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif sudo -n true 2>/dev/null; then
  SUDO=(sudo -n)
else
  echo "SKIP the package test needs root or sudo without a password"
  exit $SKIP
fi
for tool in apt-get lintian desktop-file-validate appstreamcli man tmux flock Xvfb xdotool setsid; do
  command -v "$tool" >/dev/null || { echo "FAIL $tool is missing (tools/install-deps installs it)"; exit 1; }
done

lock=/tmp/lexiglyph-package-test.lock
[ -e "$lock" ] || { : >"$lock" && chmod a+rw "$lock"; } 2>/dev/null
exec 9<"$lock" || { echo "FAIL cannot open $lock"; exit 1; }
flock -w 900 9 || { echo "FAIL another package test holds the lock"; exit 1; }
if installed; then
  echo "SKIP $PKG is installed on this machine already; the test would remove it"
  exit $SKIP
fi

work=$(mktemp -d)
TMUX_SOCKET=lexiglyph-deb-$$
cleanup() {
  tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null
  if installed; then
    echo "removing $PKG"
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq \
      -o DPkg::Lock::Timeout=300 "$PKG" >/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# ---- build and lintian ----
tools/make-deb >"$work/make-deb.log" 2>&1 || { cat "$work/make-deb.log"; echo "FAIL tools/make-deb"; exit 1; }
deb=$(readlink -f "$(tail -n 1 "$work/make-deb.log")")
check "package built: $(basename "$deb")" test -f "$deb"
check "named from the CMake project's version" \
  test "$(basename "$deb")" = "${PKG}_$(sed -n 's/^project(lexiglyph VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)-1_$(dpkg --print-architecture).deb"
depends=$(dpkg-deb -f "$deb" Depends)
echo "     Depends: $depends"
for dep in libc6 libncursesw6 libsdl2-2.0-0 libzip4 libzstd1 libexpat1 libsqlite3-0; do
  check "depends on $dep, once" test "$(tr ',|' '\n\n' <<<"$depends" | grep -c -E "^ *$dep( |$)")" -eq 1
done
lintian --info --pedantic --fail-on error,warning "$deb" 2>&1 | grep -v 'running with root privileges' \
  | tee "$work/lintian.log"
check "lintian: no error or warning" test "${PIPESTATUS[0]}" -eq 0

# ---- install ----
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  -o DPkg::Lock::Timeout=300 "$deb" >"$work/apt.log" 2>&1
check "apt-get install of the file" installed || { cat "$work/apt.log"; exit 1; }
dpkg -L "$PKG" | sort >"$work/files"
all_on_disk() { while read -r f; do [ -e "$f" ] || { echo "     missing $f"; return 1; }; done <"$work/files"; }
check "every file of the package on disk" all_on_disk

# ---- the installed programs ----
out=$(/usr/bin/lexidril '?' 2>/dev/null); rc=$?
check "/usr/bin/lexidril ? prints the help (exit 0)" test "$rc" -eq 0 -a -n "$(grep -F 'LEXIDRIL VocabularyFile [/a] [/d] [/e] [/q] [/r] [/s]' <<<"$out")"
out=$(/usr/bin/glyphron '?' 2>/dev/null); rc=$?
check "/usr/bin/glyphron ? prints the help (exit 0)" test "$rc" -eq 0 -a -n "$(grep -F 'GLYPHRON [/d] [/g] [/n] [/o] [/s]' <<<"$out")"
# man -aw: a copy installed from source under /usr/local may come first.
man_finds() { man -w "$1" >/dev/null && man -aw "$1" | grep -qx "/usr/share/man/man1/$1.1.gz"; }
for page in lexidril glyphron; do
  check "man -w $page finds /usr/share/man/man1/$page.1.gz" man_finds "$page"
done
for f in copyright changelog.Debian.gz README sample.voc sample-utf8.voc; do
  check "/usr/share/doc/$PKG/$f" test -s "/usr/share/doc/$PKG/$f"
done
check "copyright in the machine-readable format" \
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "/usr/share/doc/$PKG/copyright"

# ---- menu entries, icons, AppStream ----
for app in lexidril glyphron; do
  desktop=/usr/share/applications/org.lexiglyph.$app.desktop
  metainfo=/usr/share/metainfo/org.lexiglyph.$app.metainfo.xml
  check "desktop-file-validate $(basename "$desktop")" desktop-file-validate "$desktop"
  check "appstreamcli validate $(basename "$metainfo")" appstreamcli validate --no-net "$metainfo"
  check "$(basename "$metainfo") launches $(basename "$desktop")" \
    grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  for size in 16 32 48 64 128 256; do
    check "icon $icon at ${size}x$size" grep -qx "/usr/share/icons/hicolor/${size}x$size/apps/$icon.png" "$work/files"
  done
  program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  check "menu command $program is the package's /usr/bin/$program" grep -qx "/usr/bin/$program" "$work/files"
done
check "GLYPHRON is in the games" grep -qx 'Categories=Game;.*' /usr/share/applications/org.lexiglyph.glyphron.desktop
wm_class=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/org.lexiglyph.glyphron.desktop)
check "GLYPHRON's entry names the class the installed game gives its window ($wm_class)" \
  test -n "$wm_class" -a -n "$(grep -aoF "$wm_class" /usr/bin/glyphron | head -n 1)"
lexdesktop=/usr/share/applications/org.lexiglyph.lexidril.desktop
check "LEXIDRIL runs without a terminal" grep -qx 'Terminal=false' "$lexdesktop"
check "LEXIDRIL takes a file" grep -qx 'Exec=lexidril %f' "$lexdesktop"
check "LEXIDRIL opens text files and other programs' vocabularies" grep -qx \
  'MimeType=text/plain;text/csv;text/tab-separated-values;application/x-kvtml;application/x-apkg;application/x-colpkg;' \
  "$lexdesktop"
check "file managers know the card packages" grep -q 'glob pattern="\*.apkg"' /usr/share/mime/packages/org.lexiglyph.lexidril.xml

# LEXIDRIL's action, run in an 80x25 terminal: the sample exam comes up; Ctrl-C ends it, Tab
# leaves with exit code 0.
command=$(sed -n '/^\[Desktop Action sample\]/,/^\[/s/^Exec=//p' "$lexdesktop")
voc=${command#* }
check "the menu's vocabulary $voc is in the package" grep -qx "$voc" "$work/files"
tmux_() { tmux -L "$TMUX_SOCKET" "$@"; }
screen_has() {  # screen_has TEXT: waits up to 10 s for TEXT on the tmux screen
  for _ in $(seq 50); do
    tmux_ capture-pane -p -t menu 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.2
  done
  tmux_ capture-pane -p -t menu 2>/dev/null | sed 's/^/     | /'
  return 1
}
tmux_ new-session -d -s menu -x 80 -y 25 -c "$work" \
  "env -i PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 HOME=$work $command; echo menu-rc=\$?; sleep 60"
check "menu command shows the sample exam" screen_has "Translate:"
check "with the sample's languages" screen_has "French"
tmux_ send-keys -t menu C-c
sleep 0.5
tmux_ send-keys -t menu Tab
check "menu command ends with exit code 0" screen_has "menu-rc=0"
tmux_ kill-server 2>/dev/null

# The readers of KVTML and card packages and the progress store: a shared object of the program's
# own, loaded only when a run needs it; the program itself links none of their libraries.
for part in readers store; do
  module=$(grep -E "/lexidril/lexidril-$part\.so$" "$work/files" || true)
  check "the $part's shared object is in the package (${module:-none})" test -n "$module"
done
check "/usr/bin/lexidril links none of the readers' and the store's libraries" \
  bash -c '! ldd /usr/bin/lexidril | grep -E "libsqlite3|libzip|libzstd|libexpat|libcrypto"'
cp tests/fixtures/npm-deck.apkg "$work/"
tmux_ new-session -d -s menu -x 80 -y 25 -c "$work" \
  "env -i PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 HOME=$work lexidril npm-deck.apkg; echo menu-rc=\$?; sleep 60"
check "the installed LEXIDRIL drills a card package" screen_has "Translate:"
check "with the package's field names" screen_has "Front"
tmux_ send-keys -t menu C-c
screen_has "Finished" >/dev/null
tmux_ send-keys -t menu Tab
check "and ends with exit code 0" screen_has "menu-rc=0"
tmux_ kill-server 2>/dev/null

# LEXIDRIL's menu command as the desktop runs it: no terminal (a session of its own, standard
# input from /dev/null), %f the file given or nothing. Its window comes up; without a file it
# shows the help until a key (exit code 0); with the sample, Ctrl-C and Tab end the exam (0).
menu_window() {  # menu_window KEYS... -- ARGUMENTS...: the menu command's exit code after the keys
  local keys=() args=() rc
  while [ "$1" != -- ]; do keys+=("$1"); shift; done
  shift
  args=("$@")
  local exec_line
  exec_line=$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$lexdesktop")
  local cmd=(${exec_line//%f/})  # the command without its field code
  env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$work" DISPLAY=":$display" SDL_AUDIODRIVER=dummy \
    setsid "${cmd[@]}" "${args[@]}" </dev/null >/dev/null 2>&1 &
  local pid=$!
  local win
  win=$(DISPLAY=":$display" timeout 20 xdotool search --sync --name '^LEXIDRIL$' | head -1)
  [ -n "$win" ] || { kill "$pid" 2>/dev/null; wait "$pid"; return 99; }
  sleep 0.8
  for k in "${keys[@]}"; do DISPLAY=":$display" xdotool key --window "$win" "$k" 2>/dev/null; sleep 0.4; done
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill "$pid" 2>/dev/null
  wait "$pid"
  rc=$?
  return $rc
}
xready=$(mktemp -u)
mkfifo "$xready"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$xready" >/dev/null 2>&1 &
xvfb=$!
read -r display <"$xready"
rm -f "$xready"
check "the menu command without a file: the help in its window until a key, exit code 0" menu_window space --
check "the menu command with a file for %f: the exam in its window, Ctrl-C and Tab, exit code 0" \
  menu_window ctrl+c Tab -- "$voc"
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null

# ---- removal ----
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq \
  -o DPkg::Lock::Timeout=300 "$PKG" >"$work/apt-remove.log" 2>&1
check "apt-get remove --purge" test -z "$(dpkg-query -W -f='${Status}' "$PKG" 2>/dev/null | grep installed)"
# Left behind may be only directories other packages own or still use.
left=()
while read -r f; do
  if [ -d "$f" ] && [ ! -L "$f" ]; then
    [ -n "$(ls -A "$f")" ] || dpkg -S "$f" >/dev/null 2>&1 || left+=("$f (empty directory)")
  elif [ -e "$f" ] || [ -L "$f" ]; then
    left+=("$f")
  fi
done <"$work/files"
check "no file of the package left" test "${#left[@]}" -eq 0
for f in "${left[@]}"; do echo "     left: $f"; done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package test passed"
