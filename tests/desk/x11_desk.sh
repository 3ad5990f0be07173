#!/bin/bash
# The desk under a real X server with a window manager, driven by real mouse and keys (xdotool):
#   进货单, 新开单, 货号 Tab 品名 Tab 5 in 箱数 Enter -> the stored line has 5 cartons;
#   a click on the list behind -> the editor is still the top window;
#   every goods list's frame (title bar included) is on the screen, and a list opened after
#   another is laid out once, at its size;
#   打印 of a posted shipping document, several times: the chooser "选择报表格式" is mapped, and
#   its 取消 gives the editor back;
#   every window that keeps another waiting (modal, or its owner disabled) is mapped;
#   转抄出货 of a posted order, 转抄订单 of a posted quotation and 转抄 of a posted order, each from
#   the menu's list through a double click, the program's message boxes answered with 确定, 退回
#   and 返回: the main window alone is left, no toolbar button drawn hovered or pressed and nothing
#   holding the mouse, and the first click on a toolbar button opens its window.
#   how long the export lists, editors and pickers and the goods lists take to show and take the
#   keys (printed, not checked).
# Starts and stops its own Xvfb and openbox, and gives up after a bounded time.
# usage: tests/desk/x11_desk.sh BUILD_DIR [SHOT_DIR]
set -uo pipefail
BUILD=$(cd "${1:?build folder}" && pwd)
SHOTS=${2:-$BUILD/desk-shots}
DRIVER="$BUILD/tests/desk/desk_x11_driver"
for tool in Xvfb openbox xdotool xprop xwininfo; do
  command -v "$tool" >/dev/null || { echo "x11_desk: $tool is missing (setup.sh installs it)"; exit 1; }
done
[ -x "$DRIVER" ] || { echo "x11_desk: $DRIVER is not built"; exit 1; }

WORK=$(mktemp -d)
mkdir -p "$SHOTS"
PIDS=()
cleanup() {
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[$i]}" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' TERM INT
# the whole run is bounded; the watchdog takes its sleep with it when it is stopped
(
  trap 'kill $nap 2>/dev/null; exit 0' TERM
  sleep 360 & nap=$!
  wait $nap && { echo "x11_desk: timed out"; kill -TERM $$; }
) & PIDS+=($!)

# a display number nobody uses
for n in $(seq 91 120); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { DISP=":$n"; break; }
done
Xvfb "$DISP" -screen 0 1280x800x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 & PIDS+=($!)
export DISPLAY=$DISP
for i in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$WORK/openbox.log" 2>&1 & PIDS+=($!)
for i in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb
"$DRIVER" "$WORK" >"$WORK/driver.log" 2>&1 & PIDS+=($!)
DRIVER_PID=$!

fail=0
check() { # message, condition already evaluated into $?
  if [ "$2" -eq 0 ]; then echo "ok   - $1"; else echo "FAIL - $1"; fail=1; fi
}
ask() { # one command to the driver; its answer on stdout
  rm -f "$WORK/out"
  echo "$*" >"$WORK/cmd"
  for i in $(seq 300); do
    [ -f "$WORK/out" ] && { cat "$WORK/out"; return 0; }
    kill -0 "$DRIVER_PID" 2>/dev/null || { echo "driver ended" >&2; return 1; }
    sleep 0.1
  done
  echo "no answer to $*" >&2
  return 1
}
value() { echo "$1" | awk -v k="$2" '$1 == k { print $2, $3 }'; }
window_of() { xdotool search --onlyvisible --name "^$1" 2>/dev/null | tail -1; }
# generous: a loaded machine may take seconds to show a window, and a shown one ends the wait
wait_window() { for i in $(seq 200); do w=$(window_of "$1"); [ -n "$w" ] && { echo "$w"; return 0; }; sleep 0.1; done; return 1; }
# every window the program shows as keeping another waiting is mapped by the X server: one that is
# not can never be answered, and its owner waits for good
# (every X query is bounded in time: a server held by another client never answers, and the
# watchdog cannot end a command that waits)
waiting_mapped() {
  local ok=0 line id title state
  while read -r line; do
    [ -n "$line" ] || continue
    id=$(echo "$line" | awk '{ print $2 }')
    title=$(echo "$line" | cut -d' ' -f3-)
    state=""
    for i in $(seq 100); do
      state=$(timeout 5 xwininfo -id "$id" 2>/dev/null | awk '/Map State:/ { print $3 }')
      [ "$state" = IsViewable ] && break
      sleep 0.1
    done
    echo "    waiting window $title: ${state:-gone}"
    [ "$state" = IsViewable ] || ok=1
  done <<<"$(ask waiting)"
  return $ok
}
top_window() { timeout 5 xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, /\n/g' | tail -1; }
frame_on_screen() { # window id: its frame (the window manager's decoration) lies inside the screen
  local id=$1 info x y w h l r t b
  info=$(timeout 5 xwininfo -id "$id" 2>/dev/null)
  x=$(echo "$info" | awk '/Absolute upper-left X/ { print $4 }')
  y=$(echo "$info" | awk '/Absolute upper-left Y/ { print $4 }')
  w=$(echo "$info" | awk '/Width:/ { print $2 }')
  h=$(echo "$info" | awk '/Height:/ { print $2 }')
  # the decoration around the client area, as the window manager tells it (a loaded machine may
  # take a moment to frame a new window)
  local extents=""
  for i in $(seq 50); do
    extents=$(timeout 5 xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep ' = ' | sed 's/.*= //; s/,//g')
    [ -n "$extents" ] && break
    sleep 0.1
  done
  read -r l r t b <<<"$extents"
  l=${l:-0} r=${r:-0} t=${t:-0} b=${b:-0}
  echo "    frame $((x - l)),$((y - t)) to $((x + w + r)),$((y + h + b)) (title bar $t high)"
  [ $((x - l)) -ge 0 ] && [ $((y - t)) -ge 0 ] && [ $((x + w + r)) -le 1280 ] && [ $((y + h + b)) -le 800 ] &&
    [ "$t" -gt 0 ]
}

for i in $(seq 300); do wid=$(window_of "Marvix"); [ -n "$wid" ] && break; sleep 0.1; done
[ -n "${wid:-}" ] || { echo "x11_desk: the main window did not show"; cat "$WORK/driver.log"; exit 1; }

# 进货单, 新开单
ask menu M41 >/dev/null
LIST=$(wait_window "进货单据") || { echo "x11_desk: the purchase list did not show"; exit 1; }
sleep 0.5
where=$(ask where)
read -r nx ny <<<"$(value "$where" newdoc)"
xdotool mousemove "$nx" "$ny" click 1
EDITOR=$(wait_window "进货明细单") || { echo "x11_desk: the purchase editor did not show"; cat "$WORK/driver.log"; exit 1; }
sleep 0.5
# a line of 12 a carton: leaving 箱数 keeps the cartons only on a line with pieces a carton
ask cartonsize 12 >/dev/null
where=$(ask where)
read -r cx cy <<<"$(value "$where" cell1)"
# 货号, Tab, 品名, Tab, 5 in 箱数, Enter
xdotool mousemove "$cx" "$cy" click 1
sleep 0.2
xdotool type --delay 60 "H9"
xdotool key --delay 100 Tab
xdotool type --delay 60 "cup"
xdotool key --delay 100 Tab
xdotool type --delay 60 "5"
xdotool key --delay 100 Return
sleep 0.8
lines=$(ask lines)
echo "$lines" | sed 's/^/    /'
echo "$lines" | grep -q '^line H9|cup|5$'
check "the typed line is stored with 5 cartons" $?
[ "$(echo "$lines" | grep -c '^line ')" -ge 3 ]
check "Enter in 箱数 added the next line" $?
ask shot "$SHOTS/purchase_editor.png" >/dev/null

# a click on the list behind the editor
read -r bx by <<<"$(value "$where" behind)"
xdotool mousemove "$bx" "$by" click 1
sleep 0.8
# the window manager's restacking may come late on a loaded machine: its last word counts
for i in $(seq 40); do [ "$(top_window)" = "$(printf '0x%x' "$EDITOR")" ] && break; sleep 0.1; done
[ "$(top_window)" = "$(printf '0x%x' "$EDITOR")" ]
check "after a click on the list the editor is still the top window" $?
frame_on_screen "$LIST"
check "the purchase list's frame is on the screen" $?
ask shot "$SHOTS/purchase_list.png" >/dev/null
ask closeall >/dev/null
sleep 0.3

# every goods list
for item in "M42 进货退货单据" "M43 客户订货单据" "M44 销售单据" "M45 销售退货单据"; do
  read -r key title <<<"$item"
  ask menu "$key" >/dev/null
  w=$(wait_window "$title") || { check "$title shows" 1; continue; }
  sleep 0.5
  frame_on_screen "$w"
  check "the frame of $title is on the screen" $?
  # the frame of the lists before is known: the list opens at its size and is laid out once
  [ "$(ask relayouts)" = 0 ]
  check "$title opens at its size, laid out and painted once" $?
  [ "$key" = M44 ] && ask shot "$SHOTS/sales_list.png" >/dev/null
  ask closeall >/dev/null
  sleep 0.3
done

# 打印 of a posted shipping document, more than once: a chooser that is never mapped locks the editor
ask shipdoc >/dev/null
ask menu M33 >/dev/null
SHIPLIST=$(wait_window "查询出口单证") || { echo "x11_desk: the shipping document list did not show"; exit 1; }
sleep 0.5
read -r dx dy <<<"$(value "$(ask where)" detail)"
xdotool mousemove "$dx" "$dy" click 1
if SHIPEDITOR=$(wait_window "出口单证明细单"); then
  sleep 0.5
  for round in 1 2 3 4 5; do
    read -r px py <<<"$(value "$(ask where)" print)"
    xdotool mousemove "$px" "$py" click 1
    CHOOSER=$(wait_window "选择报表格式")
    check "打印 $round: the chooser is mapped" $?
    waiting_mapped
    check "打印 $round: every window that keeps another waiting is mapped" $?
    [ "$round" = 1 ] && ask shot "$SHOTS/print_chooser.png" >/dev/null
    [ -n "$CHOOSER" ] || break
    read -r qx qy <<<"$(value "$(ask where)" cancel)"
    xdotool mousemove "$qx" "$qy" click 1
    for i in $(seq 100); do [ "$(ask enabled)" = 1 ] && break; sleep 0.1; done
    [ "$(ask enabled)" = 1 ]
    check "打印 $round: 取消 gives the editor back" $?
  done
else
  check "the shipping document's editor shows" 1
fi
ask closeexport >/dev/null
sleep 0.3

# 转抄 from a posted document, as a person goes: the list from the menu, the document opened with a
# double click, the copy command, 确定 of its message, 退回 and 返回 where the windows are still
# there; then one click on a main toolbar button opens its window, and no toolbar button is left
# drawn hovered or pressed. The program's own message boxes and its maximised main window.
glide() { # to X Y in steps, as a hand moves, crossing what lies between
  local cx cy s
  eval "$(xdotool getmouselocation --shell)"
  cx=$X cy=$Y
  for s in $(seq 12); do
    xdotool mousemove $((cx + ($1 - cx) * s / 12)) $((cy + ($2 - cy) * s / 12))
    sleep 0.02
  done
}
click_at() { # a control by the driver's name for it; false when it is not shown
  local p x y
  p=$(ask at "$1") || return 1
  [ "$p" != none ] || return 1
  read -r x y <<<"$p"
  glide "$x" "$y"
  xdotool sleep 0.15 click 1
}
wait_at() { for i in $(seq 100); do [ "$(ask at "$1")" != none ] && return 0; sleep 0.1; done; return 1; }
held() { # from the driver's state: toolbar buttons drawn hovered away from the pointer or pressed,
  # and whatever holds the mouse
  echo "$1" | grep -E '^(hovered|down|grabber|popup|modal) ' | grep -vE ' none$'
}
gone() { for i in $(seq 50); do [ -z "$(window_of "$1")" ] && return 0; sleep 0.1; done; return 1; }
ask exportdocs >/dev/null
ask boxes on >/dev/null
ask maximize >/dev/null
sleep 1
# list menu item | its title | the editor's title | copy command | a message to answer | toolbar
# button clicked after | the window it opens
copies=(
  "M32 查询订货单 订货明细单 convert yes ToolButton6 查询出口单证"
  "M31 查询报价单 报价明细单 convert yes ToolButton5 查询订货单"
  "M32 查询订货单 订货明细单 copy no ToolButton4 查询报价单"
)
for row in "${copies[@]}"; do
  read -r item list editor command message tool opened <<<"$row"
  name="$list $command"
  click_at menu:M3 && wait_at "item:$item" && click_at "item:$item"
  if ! wait_window "$list" >/dev/null; then
    check "$name: the list shows from the menu" 1
    ask state | sed 's/^/    /'
    ask shot "$SHOTS/copy_${item}_${command}_nolist.png" >/dev/null
    ask others >/dev/null
    continue
  fi
  sleep 0.5
  wait_at row:0000000091 || { check "$name: the list shows the posted document" 1; ask others >/dev/null; continue; }
  read -r rx ry <<<"$(ask at row:0000000091)"
  glide "$rx" "$ry"
  xdotool sleep 0.15 click --repeat 2 --delay 80 1
  wait_window "$editor" >/dev/null
  check "$name: a double click opens the posted document" $?
  sleep 0.5
  click_at "editor:$command"
  if [ "$message" = yes ]; then
    wait_at box:ok
    check "$name: the copy says where the new document is" $?
    ask shot "$SHOTS/copy_${item}_${command}_message.png" >/dev/null
    click_at box:ok
  fi
  sleep 0.8
  # 退回 and 返回 where the copy left them (转抄出货 closes the order and its list itself)
  if click_at editor:quit; then gone "$editor"; check "$name: 退回 closes the editor" $?; sleep 0.5; fi
  if click_at list:quit; then gone "$list"; check "$name: 返回 closes the list" $?; sleep 0.5; fi
  sleep 0.3
  st=$(ask state)
  echo "$st" | grep -q '^enabled 1$' && echo "$st" | grep -q '^windows$'
  check "$name: the main window alone is left, taking input" $?
  held "$st" | sed 's/^/    /'
  [ -z "$(held "$st")" ]
  check "$name: back at the main window, no toolbar button is left hovered or pressed, nothing holds the mouse" $?
  ask shot "$SHOTS/copy_${item}_${command}_back.png" >/dev/null
  # across the toolbar to the button, then one click
  read -r fx fy <<<"$(ask at tool:ToolButton1)"
  glide "$fx" "$fy"
  read -r tx ty <<<"$(ask at "tool:$tool")"
  glide "$tx" "$ty"
  sleep 0.3
  st=$(ask state)
  held "$st" | sed 's/^/    /'
  [ -z "$(held "$st")" ]
  check "$name: over $tool, no other toolbar button is drawn hovered or pressed" $?
  ask shot "$SHOTS/copy_${item}_${command}_toolbar.png" >/dev/null
  xdotool click 1
  wait_window "$opened" >/dev/null
  check "$name: the first click on $tool opens $opened" $?
  left=$(ask others)
  [ "$left" = left ]
  check "$name: every window closes again ($left)" $?
  sleep 0.5
done
ask boxes off >/dev/null

# How long each window takes from the action that opens it to its first drawing on the screen, the
# first time and again: figures to read, not checks (a loaded machine is slower).
timed() { # what the figure is, the driver's action
  local a
  a=$(ask time "$2") || a="no answer"
  printf '    %-28s %s\n' "$1" "$(echo "$a" | awk '{ print "shown " $2 " ms, takes the keys " $3 " ms (" $1 ")" }')"
}
for round in first again; do
  echo "window times, $round:"
  timed "报价单据" menu:M31
  timed "报价单 新开单" new
  timed "报价单 客户" customer
  ask time close >/dev/null
  timed "报价单据" menu:M31
  timed "报价单 新开单" new
  timed "报价单 样品" samples
  ask time close >/dev/null
  timed "出货单据" menu:M33
  timed "出货单 新开单" new
  ask time close >/dev/null
  timed "进货单据" menu:M41
  timed "进货单 新开单" new
  ask time close >/dev/null
  timed "样品资料" menu:M23
  ask time close >/dev/null
done

ask quit >/dev/null
echo "screenshots in $SHOTS"
exit $fail
