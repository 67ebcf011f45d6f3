# Helpers for driving the program on a headless X server as a person would:
# start the server, wait for a window by its caption, type keys into it.
# Sourced by tests/packaging/start-installed and scripts/screenshots; the
# caller sets `set -euo pipefail` and calls headless_stop on exit.

headless_xvfb_pid=""
headless_wm_pid=""

# headless_start [--wm]: starts Xvfb on a free display and exports DISPLAY;
# with --wm also a window manager, so that windows get their frames.
#
# The display number is drawn from a high range rather than the lowest free
# one: other X servers on the machine, in other file-system views, may hold
# :0 or :99 through the abstract socket name every X client tries first,
# and a client of ours would then knock on their door.
headless_start()
{
    local attempt display i
    for attempt in $(seq 20); do
        display=$((1000 + RANDOM % 30000))
        [ -e "/tmp/.X$display-lock" ] && continue
        grep -q "@/tmp/.X11-unix/X$display\$" /proc/net/unix 2>/dev/null && continue
        # -noreset: otherwise the server resets whenever its last client
        # leaves (the probe below, a tool that typed keys), and a program
        # connecting during the reset is refused ("could not connect").
        Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
        headless_xvfb_pid=$!
        export DISPLAY=":$display"
        for i in $(seq 200); do
            kill -0 "$headless_xvfb_pid" 2>/dev/null || break
            if xdotool getdisplaygeometry >/dev/null 2>&1; then
                break 2
            fi
            sleep 0.1
        done
        # Taken after all, or too slow: another number.
        kill "$headless_xvfb_pid" 2>/dev/null || true
        wait "$headless_xvfb_pid" 2>/dev/null || true
        headless_xvfb_pid=""
    done
    if [ -z "$headless_xvfb_pid" ]; then
        echo "headless: Xvfb did not start" >&2
        return 1
    fi
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    if [ "${1:-}" = "--wm" ]; then
        openbox --sm-disable >/dev/null 2>&1 &
        headless_wm_pid=$!
        for i in $(seq 50); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            sleep 0.1
        done
    fi
}

headless_stop()
{
    if [ -n "$headless_wm_pid" ]; then kill "$headless_wm_pid" 2>/dev/null || true; fi
    if [ -n "$headless_xvfb_pid" ]; then kill "$headless_xvfb_pid" 2>/dev/null || true; fi
    headless_wm_pid=""
    headless_xvfb_pid=""
}

# headless_windows REGEX: the ids of the visible windows whose caption matches.
headless_windows()
{
    xdotool search --onlyvisible --name "$1" 2>/dev/null || true
}

# headless_await REGEX [SECONDS]: waits until a visible window's caption
# matches, gives it the keyboard and prints its id; fails after SECONDS (20).
headless_await()
{
    local pattern=$1 limit=${2:-20} id="" i
    for i in $(seq $((limit * 10))); do
        id=$(headless_windows "$pattern" | tail -n 1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    if [ -z "$id" ]; then
        echo "headless: no window '$pattern' after ${limit}s" >&2
        return 1
    fi
    xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
    # A window is mapped before the program has finished showing it (its
    # focus, its first paint); keys sent at once were now and then lost.
    sleep 0.3
    echo "$id"
}

# headless_gone REGEX [SECONDS]: waits until no visible window matches.
headless_gone()
{
    local pattern=$1 limit=${2:-20} i
    for i in $(seq $((limit * 10))); do
        [ -z "$(headless_windows "$pattern")" ] && return 0
        sleep 0.1
    done
    echo "headless: window '$pattern' still there after ${limit}s" >&2
    return 1
}

# headless_keys KEY...: types keys (xdotool's names: F5, alt+m, ctrl+x) into
# the window that has the keyboard.
headless_keys()
{
    xdotool key --delay 80 "$@"
}
