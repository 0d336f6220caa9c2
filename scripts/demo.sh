#!/bin/bash
# Installs what is missing, builds, prepares a demo root in build/demo-root
# and runs the head unit in it on an 800x480 screen.
#
#   bash scripts/demo.sh                       run until Ctrl-C
#   bash scripts/demo.sh --screenshot out.png  take a screenshot once start-up has settled, then stop
#   bash scripts/demo.sh --prepare             only prepare the demo root from what is built (no
#                                              install, no build) and stop; ZOV_DEMO_ROOT names
#                                              another folder (the start-up benchmark uses it)
#   bash scripts/demo.sh --box                 a box product instead of the car unit
#   bash scripts/demo.sh --can vw1             the CAN box: honda (CanType 7, the default),
#                                              vw0 or vw1 (CanType 3, CanSubType 0 or 1),
#                                              toyota (9, with the car's own sound), gm (10),
#                                              haval (11), gac (12), nissan (8), jeep (15),
#                                              venucia (13), renault (14) or mazda (5, an
#                                              XBS box); honda:N (N 0, 1 or 2), gm:N, haval:N,
#                                              gac:N, venucia:N, renault:N and ulvenka:N set
#                                              CanSubType N, the other names refuse ":N";
#                                              xinhang: the XinHang decoder box (CanType 4);
#                                              ulvenka: the Ulvenka electric vehicle's box (6);
#                                              lihang: the LiHang climate box (1);
#                                              huida: the Huida box of a ZD electric car (2)
#   bash scripts/demo.sh --mcu 26              a car-setting box (McuType 26) on the MCU port
#                                              in place of the unit's own MCU (McuType 3)
#   bash scripts/demo.sh --mcu 5               another own MCU with the same simulator: 1 (its
#                                              frames passed on as they are), 5, 10 or 23 (McuType
#                                              3's protocol at 4800, 9600 or 115200 baud)
#   bash scripts/demo.sh --mcu 6               the Orvan06 camera box (McuType 6): keys, touch,
#                                              climate, radar, doors, track, the "Car Setting"
#                                              page with the PIN item
#   bash scripts/demo.sh --mcu 24              the Orvan24 car-setting box (McuType 24): keys
#                                              (Home held 1 s switches the display, GPIO 98),
#                                              touches, the clock, the panel timing
#   bash scripts/demo.sh --mcu 29              the Orvan29 car-setting box (McuType 29): keys
#                                              (Enter held 2 s is voice dialling), lights,
#                                              radar, doors, steering, the LED on GPIO 37
#   bash scripts/demo.sh --mcu 18              the Orvan18 car-setting box (McuType 18): keys,
#                                              the knob, touches, its version, the DVR entry
#                                              in the launcher, nine car settings
#   bash scripts/demo.sh --mcu 11              the Orvan11 box (McuType 11): keys, touch, its
#                                              version, the "Car setting" and "FM transmiter"
#                                              pages in the settings
#   bash scripts/demo.sh --mcu 13              the Orvan13 key box (McuType 13): keys (Enter held
#                                              2 s is the voice dial), touches, headlights and
#                                              steering, the clock, GPIO 102, the display timing
#   bash scripts/demo.sh --mcu 25              the Orvan25 box (McuType 25): its version, "Exit"
#                                              in the launcher, its firmware update over the line
#   bash scripts/demo.sh --mcu 22              the Orvan22 CAN pass-through box (McuType 22):
#                                              wheel keys, radar, doors, angle, touches, the
#                                              camera-view button, the radio launcher entry
#                                              and its radio panel
#   bash scripts/demo.sh --mcu 31              the Orvan31 box (McuType 31, 55 AA frames): keys,
#                                              touch, steering, radar, climate, power, volume,
#                                              its firmware update from a ".hex" on a disk
#   bash scripts/demo.sh --mcu 16              the decoder box (McuType 16) on the internal
#                                              frame: views, radar, climate, its settings page
#   bash scripts/demo.sh --mcu 14              the McuType 14 key and touch box: keys, touches,
#                                              the amplifier and speaker frames, the AMP item
#   bash scripts/demo.sh --mcu 15              the McuType 15 camera and key box: keys, touch,
#                                              radar, steering, six settings, its firmware update
#   bash scripts/demo.sh --mcu 4               the A0-frame box (McuType 4): keys, touch, clock,
#                                              doors, headlight, its firmware update by YModem;
#                                              with --box its entries (my car, DVR, car settings)
#                                              lead Cratehome
#   bash scripts/demo.sh --mcu 20              the head-up-display product (McuType 20): the
#                                              own MCU with a light sensor and wheel keys
#   bash scripts/demo.sh --mcu 9               a key box on the MCU port: 7 and 9 (six-byte
#                                              frames), 21 (five-byte); with 9, ten taps
#                                              within 3 s open the touch calibration;
#                                              12 (93 frames, keys and touch), 17 (AA
#                                              frames, touch in the box's resolution),
#                                              27 (0D 0A frames, wheel keys and lights),
#                                              30 (one byte per wheel key);
#                                              2, 8, 19 and 28: FF 55 frames, keys in 2E
#                                              frames (19: in FF 55 frames), 8 also asks
#                                              for sources and updates its firmware
#   bash scripts/demo.sh --calibrate           a single-touch screen without its calibration:
#                                              the first touch opens the touch calibration
#   bash scripts/demo.sh --radio 4             the radio on a TDA7786 tuner chip (RadioType 4)
#                                              in place of the tuner the MCU hosts (1): a
#                                              modelled chip with stations sending RDS;
#                                              2 an Si47xx (AM/FM), 5 a QN8035 (FM only),
#                                              modelled with the same stations, no RDS
#   bash scripts/demo.sh --radio 3             the radio on a modelled TDA7708 tuner chip
#                                              (RadioType 3), the same stations, no RDS;
#                                              6 and 7 the TDA7708 family's other two (their
#                                              own boot images), 8 an Si47xx at 0xC6
#   bash scripts/demo.sh --radio 9             the radio on a modelled TDA7703 tuner chip
#                                              (RadioType 9), the same stations, no RDS;
#                                              with any tuner chip the settings' "Audio
#                                              Sender" page also has the FM transmitter
#   bash scripts/demo.sh --launcher Clockhome  the home screen (LauncherName): Dashhome (the car
#                                              unit's grid, the default), Clockhome (clock and
#                                              music mini-player), Pagehome (two pages of tiles),
#                                              Tunehome (clock and EQ) or Cratehome (the box's)
#   bash scripts/demo.sh --sound 3             the sound processor's equaliser: 3 bands with the
#                                              subwoofer slider, 16 bands (the default) or freq:
#                                              16 bands, each with its own frequency and Q
#   bash scripts/demo.sh --link hicar          the Android phone link (AndroidLinkType): carlife
#                                              (1, the default) or hicar (7): HiCar on the
#                                              phone-link tile, the car unit on Tunehome
#                                              unless --launcher names another home screen
#   bash scripts/demo.sh --remap hud           a key remapper in the CAN plugin (KeyRedefine):
#                                              quellant (1) or hud (2); hud takes the
#                                              steering-wheel keys of mcu-sim's 'swc'
#
# The car unit starts on its grid home screen (Dashhome), the box product on
# the box home screen (Cratehome); --launcher names another.
#
# With a desktop display (DISPLAY set) the unit appears in an 800x480 window
# (a nested Xephyr server, or the desktop itself when Xephyr is missing);
# without one it runs on a virtual display (Xvfb) and the script says how to
# look at it. The demo root holds the product's configuration, a style sheet,
# the skin bundles, the real plugins and, for want of the others, the stub
# plugins of the tests. System programs the unit would run (reboot, date,
# mount, insmod, ...) are recording fakes first on PATH: nothing on the
# machine changes; their calls land in build/demo-root/fake-calls.log.
# Nothing listens on a network port: the X servers run with -nolisten tcp,
# the session bus and the single-instance socket are Unix sockets. Touches
# the unit injects (the MCU simulator's tap, touch and stouch among them)
# reach its windows through demo-touch (tools/demo-touch), which plays the
# unit's touch device, a FIFO, on the display.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZOV_BUILD_DIR:-$top/build}
root=${ZOV_DEMO_ROOT:-$build/demo-root}

shot=
prepare=0
inside=0
desktop=0
box=0
can=honda
can_subtype=0
mcu=3
calibrate=0
radio=
eq=16
launcher_choice=
link=carlife
key_redefine=0
options=("$@")
while [ $# -gt 0 ]; do
    case "$1" in
        --screenshot)
            [ $# -ge 2 ] || { echo "--screenshot needs a file name" >&2; exit 2; }
            case "$2" in /*) shot=$2 ;; *) shot=$PWD/$2 ;; esac
            shift 2 ;;
        --box) box=1; shift ;;
        --can)
            [ $# -ge 2 ] || { echo "--can needs honda[:N], vw0, vw1, toyota, gm[:N], haval[:N], gac[:N], nissan, jeep, venucia[:N], renault[:N], mazda, xinhang, ulvenka[:N], lihang or huida" >&2; exit 2; }
            case "${2%%:*}" in
                honda|vw0|vw1|toyota|gm|haval|gac|nissan|jeep|venucia|renault|mazda|xinhang|ulvenka|lihang|huida) can=${2%%:*} ;;
                *) echo "unknown CAN box: $2" >&2; exit 2 ;;
            esac
            can_subtype=0
            case "$2" in *:*) can_subtype=${2#*:} ;; esac
            [[ "$can_subtype" =~ ^[0-9]{1,3}$ ]] || { echo "bad CAN sub-type: $2" >&2; exit 2; }
            # Only these boxes come in variants; the Honda box in three.
            case "$2" in
                *:*) case "$can" in
                         honda) [[ "$can_subtype" =~ ^[012]$ ]] \
                                    || { echo "the Honda box has CAN sub-types 0, 1 and 2: $2" >&2; exit 2; } ;;
                         gm|haval|gac|venucia|renault|ulvenka) ;;
                         *) echo "the CAN sub-type of $can is fixed: $2" >&2; exit 2 ;;
                     esac ;;
            esac
            shift 2 ;;
        --mcu)
            [ $# -ge 2 ] || { echo "--mcu needs an MCU type from 1 to 31" >&2; exit 2; }
            case "$2" in
                [1-9]|[12][0-9]|3[01]) mcu=$2 ;;
                *) echo "unknown MCU type: $2" >&2; exit 2 ;;
            esac
            shift 2 ;;
        --calibrate) calibrate=1; shift ;;
        --radio)
            [ $# -ge 2 ] || { echo "--radio needs 1, 2, 3, 4, 5, 6, 7, 8 or 9" >&2; exit 2; }
            case "$2" in [1-9]) radio=$2 ;; *) echo "unknown radio type: $2" >&2; exit 2 ;; esac
            shift 2 ;;
        --sound)
            [ $# -ge 2 ] || { echo "--sound needs 3, 16 or freq" >&2; exit 2; }
            case "$2" in 3|16|freq) eq=$2 ;; *) echo "unknown equaliser: $2" >&2; exit 2 ;; esac
            shift 2 ;;
        --launcher)
            [ $# -ge 2 ] || { echo "--launcher needs Dashhome, Clockhome, Pagehome, Tunehome or Cratehome" >&2; exit 2; }
            case "$2" in
                Dashhome|Clockhome|Pagehome|Tunehome|Cratehome) launcher_choice=$2 ;;
                *) echo "unknown launcher: $2" >&2; exit 2 ;;
            esac
            shift 2 ;;
        --link)
            [ $# -ge 2 ] || { echo "--link needs carlife or hicar" >&2; exit 2; }
            case "$2" in carlife|hicar) link=$2 ;; *) echo "unknown phone link: $2" >&2; exit 2 ;; esac
            shift 2 ;;
        --remap)
            [ $# -ge 2 ] || { echo "--remap needs quellant or hud" >&2; exit 2; }
            case "$2" in quellant) key_redefine=1 ;; hud) key_redefine=2 ;; *) echo "unknown key remapper: $2" >&2; exit 2 ;; esac
            shift 2 ;;
        --prepare) prepare=1; shift ;;
        --inside) inside=1; shift ;;   # internal: already on the unit's display
        -h|--help) awk 'NR > 1 && /^#$/ && ++blank == 2 { exit } NR > 1' "$0"; exit 0 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done

# Waits until the unit's start-up has settled: the disk watcher's start-up
# wait has ended (a music app that came back at start-up has found its disk
# or left again, its "Scanning media files..." box with it; the log line of
# the disk state it sends marks the end) and then the screen has held still
# for half a second. Each step gives up after a while and says so.
wait_settled() {
    local log=$root/zovhub.log waited=0
    until grep -q "ZovHub::onDiskDeviceStatusChange" "$log"; do
        if [ $waited -ge 300 ]; then
            echo "the disk watcher's start-up wait did not end in 30 s" >&2
            break
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    local last=$root/tmp/screen-last.xwd now=$root/tmp/screen-now.xwd
    xwd -root -silent > "$last"
    for _ in $(seq 40); do
        sleep 0.5
        xwd -root -silent > "$now"
        if cmp -s "$last" "$now"; then
            rm -f "$last" "$now"
            return 0
        fi
        mv "$now" "$last"
    done
    rm -f "$last"
    echo "the screen did not hold still in 20 s" >&2
}

# Runs ZovHub on $DISPLAY in the prepared root until it ends or, with a
# screenshot asked for, until the picture is taken.
run_unit() {
    # The unit runs as root here: without the recording fakes first on PATH
    # it would reach the machine's own date, hwclock, reboot, mount ...
    local fake
    for fake in date hwclock reboot mount umount insmod ifconfig hostapd fw_setenv sync; do
        if [ ! -x "$build/fakebin/$fake" ]; then
            echo "demo.sh: $build/fakebin holds no recording fake $fake (build it: scripts/build.sh)" >&2
            exit 2
        fi
    done
    export ZOV_ROOT=$root
    export ZOV_FAKE_LOG=$root/fake-calls.log
    # The player build of the unit, if built, in the root's usr/bin.
    export PATH="$build/fakebin:$root/usr/bin:$PATH"
    export TMPDIR=$root/tmp
    export XDG_RUNTIME_DIR=$root/run
    export QT_QPA_PLATFORM=xcb
    export QT_LOGGING_RULES="qt.qpa.*=false"
    unset DBUS_SESSION_BUS_ADDRESS

    local log=$root/zovhub.log pidfile=$root/run/zovhub.pid
    : > "$log"
    rm -f "$pidfile"
    # The CAN box (a Raise box on a Honda, Volkswagen, Toyota, GM or Haval) on the unit's CAN
    # port; commands written to can-sim.in drive it, can-sim.log shows the
    # traffic.
    rm -f "$root/can-sim.in"
    mkfifo "$root/can-sim.in"
    "$build/bin/can-sim" --link "$root/dev/ttyHS0" --stay --delay 0 --profile "$can" \
        0<> "$root/can-sim.in" > "$root/can-sim.log" 2>&1 &
    local cansim=$!
    until [ -e "$root/dev/ttyHS0" ] || ! kill -0 "$cansim" 2>/dev/null; do sleep 0.1; done
    # The unit's own MCU (McuType 3) on the MCU port; commands written to
    # mcu-sim.in drive it, mcu-sim.log shows the traffic (the ready frames
    # among it). It plays the MCU's part of a firmware update when asked,
    # and the tuner the MCU hosts (RadioType 1) with a few stations.
    rm -f "$root/mcu-sim.in"
    mkfifo "$root/mcu-sim.in"
    # With --mcu 20 the same simulator plays the HUD's MCU (light sensor and
    # wheel keys among its commands); with --mcu 26 the car-setting box
    # instead (2E frames), with --mcu 6 the Orvan06 camera box (2E frames),
    # with --mcu 24 or 29 the Orvan24 or Orvan29 box (2E frames, it
    # answers the unit's requests), with --mcu 18 the Orvan18 box (2E
    # frames, the unit's settings and DVR frames decoded in its log), with --mcu 2, 7, 8, 9, 12, 17, 19, 21, 27,
    # 28 or 30 that key box; with --mcu 22 the Orvan22 box (2E frames, it
    # answers the third ready frame with its version); with --mcu 31 the
    # Orvan31 box (55 AA frames; it pulls a firmware update by itself).
    local mode=(--update --update-out "$root/mcu-firmware.bin"
                --tuner 8750:30,9010:45,9810:40,10280:22,10610:35,603:20,999:30)
    case "$mcu" in
        26) mode=(--box --update --update-out "$root/box-firmware.bin") ;;
        25) mode=(--box 25 --update --update-out "$root/box-firmware.bin") ;;
        4) mode=(--box 4 --update-out "$root/box-firmware.bin") ;;
        6) mode=(--box 6 --update --update-out "$root/box-firmware.bin") ;;
        2|7|8|9|11|12|13|17|18|19|21|24|27|28|29|30|31) mode=(--box "$mcu") ;;
        22) mode=(--box 22 --ready 3) ;;
        16) mode=(--box 16 --update --update-out "$root/mcu-firmware.bin") ;;
        14) mode=(--box 14) ;;
        15) mode=(--box 15 --update-out "$root/box-firmware.bin") ;;
    esac
    "$build/bin/mcu-sim" --link "$root/dev/ttyS2" --stay --delay 0 "${mode[@]}" \
        0<> "$root/mcu-sim.in" > "$root/mcu-sim.log" 2>&1 &
    local mcusim=$!
    until [ -e "$root/dev/ttyS2" ] || ! kill -0 "$mcusim" 2>/dev/null; do sleep 0.1; done
    # The touch screen: the unit writes its touch input records to
    # "/dev/input/event0", a FIFO here; demo-touch plays them on this display
    # as pointer presses, moves and releases (see tools/demo-touch). It reads
    # from before the unit opens the FIFO until after the unit has ended.
    local touch=
    rm -f "$root/dev/input/event0"
    if [ "$desktop" = 1 ]; then
        # The window manager places the window: screen points are not its own.
        echo "On the desktop itself touches from the simulators reach no window."
    elif [ -x "$build/bin/demo-touch" ] && [ "$calibrate" = 1 ]; then
        # A tslib screen with its calibration file missing: the unit's touch
        # monitor reads the touch FIFO alone until its first touch, which
        # opens the calibration screen (the scripted ts_calibrate of the
        # fakes plays the tool); demo-touch takes the FIFO over from then on.
        mkfifo "$root/dev/input/event0"
        export QT_QPA_FB_TSLIB=1 TSLIB_CALIBFILE=$root/etc/pointercal
        (
            until grep -qs "Start Touch Calibrate" "$root/zovhub.log"; do sleep 0.2; done
            exec "$build/bin/demo-touch" "$root/dev/input/event0" > "$root/demo-touch.log" 2>&1
        ) &
        touch=$!
        echo "The first touch opens the touch calibration: echo 'tap 400 240' > $root/mcu-sim.in"
    elif [ -x "$build/bin/demo-touch" ]; then
        mkfifo "$root/dev/input/event0"
        "$build/bin/demo-touch" "$root/dev/input/event0" > "$root/demo-touch.log" 2>&1 &
        touch=$!
        until grep -qs "^demo-touch: reading" "$root/demo-touch.log" || ! kill -0 "$touch" 2>/dev/null; do
            sleep 0.1
        done
        if ! kill -0 "$touch" 2>/dev/null; then
            echo "demo-touch did not start (see $root/demo-touch.log): touches reach no window" >&2
            rm -f "$root/dev/input/event0"
            touch=
        fi
    else
        echo "demo-touch is not built (libxtst-dev missing): touches reach no window" >&2
    fi
    # A private session bus: the phone-link client asks it for its services.
    # Radio types 2, 4, 5 and 8: the modelled tuner chips are preloaded into
    # ZovHub alone (the library takes itself out of the environment of the
    # programs the unit starts).
    local preload=()
    if [ "$radio" = 2 ] || [ "$radio" = 4 ] || [ "$radio" = 5 ] || [ "$radio" = 8 ]; then
        preload=(env LD_PRELOAD="$build/demolib/libzovdemotuner.so")
    elif [ "$radio" = 3 ] || [ "$radio" = 6 ] || [ "$radio" = 7 ]; then
        # The TDA7708 sits where the TDA7786 does: the library is told which.
        preload=(env LD_PRELOAD="$build/demolib/libzovdemotuner.so" ZOV_DEMO_TUNER=7708)
    elif [ "$radio" = 9 ]; then
        # So does the TDA7703.
        preload=(env LD_PRELOAD="$build/demolib/libzovdemotuner.so" ZOV_DEMO_TUNER=7703)
    fi
    # The phones' side inside the unit (a USB or Bluetooth phone, the HiCar
    # adapter's callbacks: tests/fakes/DemoPhonePreload.cpp) is preloaded
    # too; link-sim drives it and the link services over the bus, whose
    # configuration makes the stand-in link services activatable.
    local phonelib=$build/demolib/libzovdemophone.so busconf=() address=$root/run/bus-address
    if [ -f "$phonelib" ]; then
        if [ ${#preload[@]} -gt 0 ]; then
            preload[1]+=":$phonelib"
        else
            preload=(env LD_PRELOAD="$phonelib")
        fi
    fi
    [ -f "$root/linkbus/session.conf" ] && busconf=(--config-file="$root/linkbus/session.conf")
    rm -f "$address"
    dbus-run-session "${busconf[@]}" -- \
        bash -c 'echo $$ > "$1"; echo "$DBUS_SESSION_BUS_ADDRESS" > "$2"; shift 2; exec "$@"' _ "$pidfile" "$address" \
        "${preload[@]}" "$build/bin/ZovHub" "$@" >> "$log" 2>&1 &
    local runner=$!
    # The phone side of mirroring, and with --link hicar of HiCar: commands
    # written to mirroring-sim.in and hicar-sim.in, what was done in the
    # .log files (see tools/link-sim).
    local linksims=() profiles=(mirroring)
    [ "$link" = hicar ] && profiles+=(hicar)
    until [ -s "$address" ] || ! kill -0 "$runner" 2>/dev/null; do sleep 0.1; done
    if [ -x "$build/bin/link-sim" ] && [ -f "$phonelib" ] && [ -s "$address" ]; then
        for profile in "${profiles[@]}"; do
            rm -f "$root/$profile-sim.in"
            mkfifo "$root/$profile-sim.in"
            DBUS_SESSION_BUS_ADDRESS=$(cat "$address") "$build/bin/link-sim" --profile "$profile" --stay --delay 0 \
                0<> "$root/$profile-sim.in" > "$root/$profile-sim.log" 2>&1 &
            linksims+=($!)
        done
    else
        echo "link-sim or the demo's phone library is not built: no phone to plug in" >&2
    fi

    # The simulators and the touch screen, once the unit has ended; the
    # FIFO goes with its reader, so that a later run in this root without
    # one has no touch device to fill.
    stop_helpers() {
        kill "$cansim" "$mcusim" $touch "${linksims[@]}" 2>/dev/null || true
        if [ -n "$touch" ]; then
            wait "$touch" 2>/dev/null || true
            rm -f "$root/dev/input/event0"
        fi
    }
    # SIGINT ends ZovHub plainly and gives back the window effect's shared
    # memory, also under nohup (where SIGHUP stays ignored); SIGTERM would
    # make the crash handler write a crash log.
    stop_unit() {
        [ -f "$pidfile" ] && kill -INT "$(cat "$pidfile")" 2>/dev/null || true
        wait "$runner" 2>/dev/null || true
        stop_helpers
    }
    trap 'echo; echo "stopping the unit"; stop_unit; exit 0' INT TERM

    local waited=0
    until grep -q "ZovHub End init" "$log"; do
        if ! kill -0 "$runner" 2>/dev/null; then
            echo "ZovHub ended during start-up; its log:" >&2
            cat "$log" >&2
            stop_unit
            exit 1
        fi
        [ $waited -lt 600 ] || { echo "ZovHub did not finish start-up in 60 s" >&2; stop_unit; exit 1; }
        sleep 0.1
        waited=$((waited + 1))
    done
    echo "ZovHub is up on DISPLAY=$DISPLAY (log: $log)"
    # The MCU tells the unit its version and the time, as after power-up;
    # the car-setting box only its version, a key box nothing.
    case "$mcu" in
        6|26) printf 'version BOX-SIM V1.0\n' > "$root/mcu-sim.in" ;;
        1|3|5|10|20|23) printf 'version ZOV-MCU-SIM V1.0\nclock\n' > "$root/mcu-sim.in" ;;
        16) printf 'version DECODER-SIM V1.0\nclock\nranges 0 9 1024\n' > "$root/mcu-sim.in" ;;
    esac

    if [ -n "$shot" ]; then
        wait_settled
        import -window root "$shot"
        stop_unit
        echo "screenshot: $shot"
        exit 0
    fi
    if [ "$inside" = 1 ]; then
        echo "It runs on a virtual display. To look at it from another terminal:"
        echo "    DISPLAY=$DISPLAY XAUTHORITY=${XAUTHORITY:-} import -window root look.png"
        echo "or run the demo with --screenshot FILE."
    fi
    if [ "$can" = xinhang ]; then
        echo "Drive the XinHang box: echo 'key 13' > $root/can-sim.in, or 'doors 1', 'radar 1 2 3 4 5 6 7 0',"
        echo "    'steering -20', 'touch press 400 240' (see tools/can-sim/XinHangSim.h)."
        echo "    'key 16 hold 1600' holds a display key; 'update $root/xh-got.bin' plays the box's firmware update."
    elif [ "$can" = lihang ]; then
        echo "Drive the LiHang climate box: echo 'power on' > $root/can-sim.in, then 'temp 22', 'fan 5',"
        echo "    'defrost on' (see tools/can-sim/LiHangSim.h)."
    elif [ "$can" = huida ]; then
        echo "Drive the Huida box: echo 'battery 350 10.5 80' > $root/can-sim.in, then 'cells 3285 12 3190 40 31 7',"
        echo "    'speed 62' (see tools/can-sim/HuidaSim.h); with --launcher Clockhome \"Car Info\" in its icon row"
        echo "    opens its windows."
    elif [ "$can" = ulvenka ]; then
        echo "Drive the Ulvenka box: echo 'status 62 12345 12.5 81 230' > $root/can-sim.in, or 'power off',"
        echo "    'date 2024-03-05 10:20:30', 'fault 1 0 3' (see tools/can-sim/UlvenkaSim.h)."
        echo "    'score 92 1 2 300 13 8 12 15' opens the driving score, 'power on' closes it (Back key too)."
        echo "    'update accept $root/ulv-fw.bin' plays the box's firmware update (KVT_ARMG2.bin on a disk)."
    else
        echo "Drive the CAN box: echo 'climate 22 24' > $root/can-sim.in (see tools/can-sim)."
    fi
    if [ "$can" = vw0 ] || [ "$can" = vw1 ]; then
        echo "Car Infos: echo 'tyres 0 1 0 2' > $root/can-sim.in, or 'trip 0 42.5 38 67 7.4', 'startstop 12 18',"
        echo "    'reports 1234 10', 'consumers 1 13' (see README, Volkswagen)."
    fi
    if [ "$mcu" = 6 ]; then
        echo "Drive the camera box: echo 'key enter' > $root/mcu-sim.in; also 'wheel left 2', 'tap 400 240',"
        echo "    'climate 22 24.5 fan 4 ac', 'radar rear 10 50 100 200', 'doors C0', 'angle -20', 'status lights',"
        echo "    'key phone'; the frames it gets (settings, source, equaliser, PIN) are in mcu-sim.log."
        echo "    It plays its firmware update (can_app.bin or can_app_sub.bin on a disk, after OK) into"
        echo "    $root/box-firmware.bin: 'update refuse|silent|ready', 'update delay MS', 'update stop N'."
    elif [ "$mcu" = 22 ]; then
        echo "Drive the Orvan22 box: echo 'key vol+' > $root/mcu-sim.in; also 'key up held', 'status lights',"
        echo "    'status camera' (the camera-view button with \"OE Camera\" chosen), 'radar rear 1 2 3 4', 'doors C0',"
        echo "    'angle -20', 'tap 400 240' (see tools/mcu-sim/Orvan22BoxSim.h; acks and frames in mcu-sim.log)."
        echo "The launcher's radio icon opens the radio panel (laid out for 1024x600, cut at 800x480): its keys"
        echo "    and knob steps show in mcu-sim.log by name ('panel key 21 1 (DISP pressed)', 'knob right 2')."
    elif [ "$mcu" = 4 ]; then
        echo "Drive the A0 box: echo 'key enter' > $root/mcu-sim.in; also 'tap 400 240', 'clock', 'doors fl',"
        echo "    'lights on', 'version TEXT' (see tools/mcu-sim/Orvan04BoxSim.h). Its firmware update"
        echo "    (flashwright4/mcu_update.bin on a disk, after OK) arrives by YModem in $root/box-firmware.bin;"
        echo "    'update refuse|agree', 'update nak N', 'update stall N', 'update resume' steer the box."
    elif [ "$mcu" = 16 ]; then
        echo "Drive the decoder box: echo 'view front' > $root/mcu-sim.in; also 'radar 0 1 5 10 0 0 0 0', 'steer -512',"
        echo "    'climate e0 a3 2d 2e', 'outside 22', 'doors 5', 'volume 21 40', 'carsignal lights', 'dataset 3'"
        echo "    (see tools/mcu-sim/DecoderBoxSim.h; the settings it gets are in mcu-sim.log)."
    elif [ "$mcu" = 26 ]; then
        echo "Drive the box: echo 'version TEXT' > $root/mcu-sim.in, or '= 7F 41 42' (type and data);"
        echo "    the settings frames it gets are in mcu-sim.log (see tools/mcu-sim/BoxSim.h)."
        echo "    It plays its firmware update too: 'update refuse|silent|ready', 'update delay MS', 'update stop N'."
    elif [ "$mcu" = 11 ]; then
        echo "Drive the Orvan11 box: echo 'key 1' > $root/mcu-sim.in; also 'key 8 press', 'key 8 release', 'tap 400 240',"
        echo "    'version TEXT', 'silent on' (no answers); camera and FM frames decoded in mcu-sim.log"
        echo "    (see tools/mcu-sim/Orvan11BoxSim.h). The pages: Settings, \"Car setting\" and \"FM transmiter\"."
    elif [ "$mcu" = 7 ] || [ "$mcu" = 9 ] || [ "$mcu" = 21 ]; then
        echo "Drive the key box: echo 'key home' > $root/mcu-sim.in; also 'key enter hold 1200', 'tap 400 240',"
        echo "    'lights on' (see tools/mcu-sim/KeyBoxSim.h; what the unit sends is in mcu-sim.log)."
        [ "$mcu" = 9 ] && echo "    'taps 10 400 240' opens the touch calibration."
        [ "$mcu" = 7 ] && echo "    'dataset 3' asks for the display data set vyrdata3_800x480.ini (zovhub.log; the tools are fakes)."
    elif [ "$mcu" = 14 ]; then
        echo "Drive the box: echo 'key home' > $root/mcu-sim.in; also 'key vol+ press', 'key vol+ release',"
        echo "    'tap 128 128' (0..255); the amplifier and speaker frames it gets are in mcu-sim.log."
    elif [ "$mcu" = 15 ]; then
        echo "Drive the box: echo 'key enter' > $root/mcu-sim.in; also 'tap 128 128', 'radar 1 2 3 4 5 6 0 0',"
        echo "    'steer left 128', 'version V1'; McuAppUpdate.img on a disk 30 s after start asks for the update,"
        echo "    'update' asks from the box (image in $root/box-firmware.bin; see tools/mcu-sim/Orvan1415BoxSim.h)."
    elif [ "$mcu" = 12 ]; then
        echo "Drive the key box: echo 'key home' > $root/mcu-sim.in; also 'key down hold 1000' (repeats),"
        echo "    'tap 400 240', 'touch press 100 100', 'touch move 300 200', 'touch release 0 0'"
        echo "    (see tools/mcu-sim/KeyBoxSim.h; the start frame it got is in mcu-sim.log)."
    elif [ "$mcu" = 17 ]; then
        echo "Drive the touch box: echo 'tap 512 300' > $root/mcu-sim.in (box resolution 1024x600);"
        echo "    'resolution 800 480' for another, 'touch press|move|release X Y' (start frames in mcu-sim.log)."
    elif [ "$mcu" = 27 ]; then
        echo "Drive the wheel box: echo 'key next' > $root/mcu-sim.in; also 'key voice', 'key home',"
        echo "    'lights on', 'lights off' (see tools/mcu-sim/KeyBoxSim.h)."
    elif [ "$mcu" = 2 ] || [ "$mcu" = 8 ] || [ "$mcu" = 19 ] || [ "$mcu" = 28 ]; then
        echo "Drive the key box: echo 'key home' > $root/mcu-sim.in; also 'key next press', 'key next release'"
        echo "    (not 19: its keys are whole clicks), 'knob right 3', 'tap 128 128' (range 255x255; 19: screen"
        echo "    pixels) (see tools/mcu-sim/FF55BoxSim.h)."
        [ "$mcu" = 8 ] && echo "    'mode media', 'mode carplay'; 'update $root/box-firmware.bin' with upgrade_000001.bin on the first USB disk."
    elif [ "$mcu" = 13 ]; then
        echo "Drive the key box: echo 'key enter hold 2500' > $root/mcu-sim.in; also 'key next', 'tap 2048 2048',"
        echo "    'status lights steer 0xC0', 'clock', 'output high', 'version', 'panel 1024x600' (a new display"
        echo "    data set and a reboot; the tools are fakes) (see tools/mcu-sim/Orvan13BoxSim.h)."
    elif [ "$mcu" = 25 ]; then
        echo "The box answered the hello and its version (1.0); 'Exit' in the launcher shows in mcu-sim.log."
        echo "    Put mcu_update.bin on a USB disk and accept the dialog: the simulator pulls every packet into"
        echo "    $root/box-firmware.bin ('answer off', 'version TEXT': tools/mcu-sim/Orvan25BoxSim.h)."
    elif [ "$mcu" = 31 ]; then
        echo "Drive the Orvan31 box: echo 'key next' > $root/mcu-sim.in; also 'tap 400 240', 'volume 20',"
        echo "    'climate manual ac inner 22 HI fan 4 dir 2', 'lights on', 'power off', 'version A1 B2',"
        echo "    'radar 1 2 3 4 5 6 7 8' and 'steer -20' (with the camera on) (see tools/mcu-sim/Orvan31BoxSim.h)."
        echo "    A marked .hex on the first USB disk is offered for the box; after OK the box pulls it."
    elif [ "$mcu" = 30 ]; then
        echo "Drive the wheel box: echo 'key next' > $root/mcu-sim.in; 'key enter' is Enter 150 ms after the"
        echo "    last byte, 'key enter hold 500' voice dialling (a byte every 50 ms while held)."
    elif [ "$mcu" = 18 ]; then
        echo "Drive the box: echo 'key next' > $root/mcu-sim.in; also 'knob right 3', 'key volup held',"
        echo "    'tap 400 240', 'version V2.0' (see tools/mcu-sim/Orvan18BoxSim.h); the DVR entry of the"
        echo "    launcher and every car setting show decoded in mcu-sim.log."
    elif [ "$mcu" = 24 ]; then
        echo "Drive the Orvan24 box: echo 'key next' > $root/mcu-sim.in; also 'key home hold 1500' (the display"
        echo "    switch: $root/sys/class/gpio/gpio98/value), 'tap 2048 2048' (the box's 4096 scale),"
        echo "    'clock 2026-12-14 15:04:59 12h', 'version', 'panel 1024x600' (see tools/mcu-sim/Orvan24BoxSim.h)."
    elif [ "$mcu" = 29 ]; then
        echo "Drive the box: echo 'key next' > $root/mcu-sim.in; also 'key enter hold 2500' (voice dialling),"
        echo "    'status lights on front 1 3 5 0 doors 5', 'tap 2048 2048' (see tools/mcu-sim/Orvan29BoxSim.h);"
        echo "    the LED blinks in $root/sys/class/gpio/gpio37/value (watch cat)."
    else
        echo "Drive the MCU: echo 'key home' > $root/mcu-sim.in; also 'knob 23 cw 2', 'tap 400 240',"
        echo "    'clock', 'acc off', 'acc on', 'version TEXT' (see tools/mcu-sim; traffic in mcu-sim.log)."
    fi
    if [ "$mcu" = 20 ]; then
        echo "The HUD: 'light 1000', 'light ramp 0 2000 5000' (backlight), 'swc up', 'swc hold up 2000',"
        echo "    'swc press left' then 'swc release' (wheel keys; long presses from 1500 ms)."
    fi
    if [ "$key_redefine" = 2 ]; then
        echo "The HUD key remapper takes the wheel's keys: echo 'swc up' > $root/mcu-sim.in (previous track),"
        echo "    'swc down' (next), 'swc hold enter 2000' (voice dialling), 'swc home', 'swc back'."
    fi
    if [ "$radio" = 4 ]; then
        echo "The radio runs on a modelled TDA7786: FM 90.10, 98.10, 98.60 (one programme, its AFs),"
        echo "    102.80, 106.10 MHz with RDS names and programme types, AM 603 and 999 kHz."
    fi
    if [ "$radio" = 3 ] || [ "$radio" = 6 ] || [ "$radio" = 7 ]; then
        echo "The radio runs on a modelled TDA7708 (no RDS): FM 90.10, 98.10, 98.60, 102.80, 106.10 MHz"
        echo "    and AM 603 and 999 kHz; it boots about 2 s after the radio opens."
    fi
    if [ "$radio" = 9 ]; then
        echo "The radio runs on a modelled TDA7703 (no RDS): FM 90.10, 98.10, 98.60, 102.80, 106.10 MHz"
        echo "    and AM 603 and 999 kHz; it boots and aligns about 1.5 s after the radio opens."
    fi
    if [ "$radio" = 2 ] || [ "$radio" = 5 ] || [ "$radio" = 8 ]; then
        [ "$radio" != 5 ] && echo "The radio runs on a modelled Si47xx: AM 603 and 999 kHz and"
        [ "$radio" = 5 ] && echo "The radio runs on a modelled QN8035 (FM only):"
        echo "    FM 90.10, 98.10, 98.60, 102.80 and 106.10 MHz; the search key finds them."
    fi
    echo "Settings > Audio Sender: 'New device' finds two made-up Bluetooth receivers and connects"
    echo "    to the one tapped a few seconds later (the sender library's calls in tmp/platform-calls.log)."
    case "$radio" in
        2|3|4|5|6|7|8) echo "    The FM sender there drives the modelled QN8027 transmitter ('<<', '>>', the switch)." ;;
    esac
    if [ ${#linksims[@]} -gt 0 ]; then
        echo "Plug a phone in: echo 'phone android' > $root/mirroring-sim.in (or 'phone iphone'), open"
        echo "    Mirroring, then 'status linked' (the phone's screen), 'status unsupported', 'status removed',"
        echo "    'phone out' (see tools/link-sim; what the unit asks the link services is in linkbus/calls.log)."
        if [ "$link" = hicar ]; then
            echo "Open HiCar (the HiCar tile), then echo 'code 123456' > $root/hicar-sim.in (the connect code);"
            echo "    also 'phone bluetooth', 'status connecting', 'status failed' (while connecting),"
            echo "    'status linked', 'status removed', 'audio on' (the adapter's calls in tmp/platform-calls.log)."
        fi
    fi
    echo "Stop it with Ctrl-C."
    wait "$runner" || true
    stop_helpers
}

if [ "$inside" = 1 ]; then
    run_unit
    exit 0
fi

if [ "$prepare" = 0 ]; then
    "$top/scripts/install-deps.sh"
    "$top/scripts/build.sh"
fi

if [ ! -x "$build/bin/ZovHub" ]; then
    echo "The main program is not built yet. Built so far:"
    ls "$build/lib" "$build/plugins" 2>/dev/null || true
    exit 0
fi

# The demo root: a typical car unit.
rm -rf "$root"
mkdir -p "$root/data/zovcfg" "$root/zovprofile" "$root/usr/lib" "$root/proc" \
         "$root/tmp" "$root/run" "$root/dev/input"
chmod 700 "$root/run"
# The reversing camera's driver and display layer: a byte written into the
# FIFO is the reverse state (1 in reverse, 0 out), "/proc/display" takes the
# layer commands.
mkfifo "$root/dev/carback"
: > "$root/proc/display"
# The kernel's build line, as the unit's kernel writes it: the system
# information's "System :" row shows its date.
mkdir -p "$root/proc/sys/kernel"
echo '#1 Tue Mar 5 10:20:30 CST 2024' > "$root/proc/sys/kernel/version"
# The panel's backlight level and the GPIO pins the unit drives (35 amplifier,
# 33 backlight enable, 38 steering-wheel key resistor; 9, 37 and 96 the key
# boxes' pins; 98 the Orvan24 box's display switch; 30 and 34 the XinHang
# box's).
mkdir -p "$root/sys/devices/platform/pwm-backlight/backlight/pwm-backlight" "$root/sys/class/gpio"
: > "$root/sys/devices/platform/pwm-backlight/backlight/pwm-backlight/brightness"
: > "$root/sys/class/gpio/export"
for pin in 33 35 38 9 37 96 98 30 34; do
    mkdir -p "$root/sys/class/gpio/gpio$pin"
    : > "$root/sys/class/gpio/gpio$pin/direction"
    : > "$root/sys/class/gpio/gpio$pin/value"
done
# The touch controller's name: the factory menu offers touch calibration
# for this one.
mkdir -p "$root/sys/class/input/input0"
echo "vyr4726-ts" > "$root/sys/class/input/input0/name"

oem_sound=0
case "$can" in
    vw0) can_type=3; can_subtype=0 ;;
    vw1) can_type=3; can_subtype=1 ;;
    toyota) can_type=9; oem_sound=1 ;;
    gm) can_type=10 ;;
    haval) can_type=11 ;;
    gac) can_type=12 ;;
    nissan) can_type=8 ;;
    jeep) can_type=15 ;;
    venucia) can_type=13 ;;
    renault) can_type=14 ;;
    mazda) can_type=5 ;;
    xinhang) can_type=4 ;;
    ulvenka) can_type=6 ;;
    lihang) can_type=1 ;;
    huida) can_type=2 ;;
    *) can_type=7 ;;
esac
# A box product differs in its id, type (bit value 2), home screen and
# sound: the car unit has a sound processor (the stub of app 403) with a
# 16-band equaliser, which the settings' sound page shows.
product=Car-T100 launcher=Dashhome type=1 sound=1
[ "$box" = 1 ] && { product=Box-B200; launcher=Cratehome; type=2; sound=0; }
[ -n "$launcher_choice" ] && launcher=$launcher_choice
# HiCar (app 29) opens from the phone-link tile of the clock-and-EQ home
# screen and from the box's list, where the mode-app list puts it.
android_link=1
if [ "$link" = hicar ]; then
    android_link=7
    if [ -z "$launcher_choice" ] && [ "$box" = 0 ]; then
        launcher=Tunehome
    fi
fi
# The tuner lives in the unit's own MCU (a car-setting or key box has
# none), or with --radio 2 to 9 it is a tuner chip (Si47xx, TDA7708,
# TDA7786, QN8035, TDA7703) on I2C bus 2 with its reset line on GPIO 36.
if [ -z "$radio" ]; then
    radio=1
    case "$mcu" in 7|9|12|17|21|26|27|30) radio=0 ;; esac
fi
if [ "$radio" -ge 2 ]; then
    [ -f "$build/demolib/libzovdemotuner.so" ] || { echo "the demo's tuner chip is not built ($build/demolib)" >&2; exit 1; }
    mkdir -p "$root/sys/class/gpio/gpio36"
    : > "$root/sys/class/gpio/gpio36/direction"
    : > "$root/sys/class/gpio/gpio36/value"
fi
cat > "$root/data/zovcfg/ZovProductInfo.ini" <<EOF
ProductId=$product
ResourceName=$product
LauncherName=$launcher
ScreenType=2
McuType=$mcu
BlueToothType=1
RadioType=$radio
CanType=$can_type
CanSubType=$can_subtype
EnableOEMSound=$oem_sound
SoundType=$sound
TVType=0
DVDType=0
KeyRedefine=$key_redefine
DVRType=0
ProductType=$type
AirluteType=1
WLANType=0
EOF

# Version files of the Bluetooth module and the CAN box as their writers
# leave them (the text and a line feed), for the settings' system
# information; the CAN box may write its own when it reports a version. The
# MCU row shows what the MCU simulator reports below.
printf '%s\n' "BT-SIM V2.1.0 20240311" > "$root/tmp/bluetooth_version"
printf '%s\n' "CAN-SIM V1.0" > "$root/tmp/can_version"

# The sound processor's limits as the settings store them (Volume, EQCount,
# EQValue, SoundField, Loudness, Subwoofer and their XOR).
rm -f "$root/data/zovcfg/MaxSoundValue.config"
if [ "$sound" = 1 ]; then
    bands=16
    [ "$eq" = 3 ] && bands=3
    cat > "$root/data/zovcfg/MaxSoundValue.config" <<EOF
Volume=32
EQCount=$bands
EQValue=14
SoundField=14
Loudness=10
Subwoofer=14
Code=$((32 ^ bands ^ 14 ^ 14 ^ 10 ^ 14))
CodeValid=1
EOF
fi

cat > "$root/data/zovcfg/FactoryConfig.ini" <<EOF
Language=4097
12HourClock=0
IPhoneLinkType=1
AndroidLinkType=$android_link
MirroringLinkType=1
EnableAvin=1
AUXType=3
DrivingRadar=1
DoorPrompt=1
EOF
# The HUD follows its light sensor from the start.
[ "$mcu" = 20 ] && echo "AutoBacklight=1" >> "$root/data/zovcfg/FactoryConfig.ini"

# The music player (app 2) was playing when the unit went off: it comes
# back at start-up and waits for the disks ("Scanning media files..."); when
# the disk watcher's start-up wait ends without a disk, it leaves again.
# A box product keeps its default of no app memory and shows its home screen.
# The calibration asked for at the first touch when its file is missing.
[ "$calibrate" = 1 ] && echo "TouchCalibrateAction=2" >> "$root/data/zovcfg/FactoryConfig.ini"
if [ "$box" = 0 ]; then
    echo "ModeAppMemType=3" >> "$root/data/zovcfg/FactoryConfig.ini"
    cat > "$root/data/zovcfg/StartupApp.config" <<'EOF'
StartupApp=2
StartAction=4096
EOF
fi
# The modelled chips on I2C bus 2 include the QN8027 FM transmitter: the
# settings' "Audio Sender" page drives it.
case "$radio" in [2-9]) echo "EnableFMTransmiter=1" >> "$root/data/zovcfg/FactoryConfig.ini" ;; esac
# Groups of the factory settings, written after the last top-level key.
factory_groups=
# The tuner chip decodes RDS: the radio shows it.
[ "$radio" = 4 ] && factory_groups+=$'[Radio]\nEnableRDS=1\n'
# Each band's frequency and Q under its slider (only Original and User remain).
[ "$eq" = freq ] && factory_groups+=$'[Sound]\nEnableFreqSet=1\n'

# Light text on the dark pages, HiCar's over its black video among them, and
# on the dark dialogs; the buttons that take the button style are flat blue
# with light text, on light pages too (lighter when pressed or checked, grey
# when disabled), the dialogs' buttons so on either screen (a border style
# without a width leaves the focus frame its width); the sliders that take
# the slider style show their filled part and a round handle; the settings'
# check boxes are outlined squares, blue when checked.
cat > "$root/zovprofile/DefaultStyleSheet.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<StyleSheets>
  <Screen_800x480 fontsize="28">
    <WidgetStyleSheet>QLabel#stubLabel{font-size:auto;color:#f0f0f0;background:#1d3557;}#MelodeckWindow QPushButton,#MelodeckWindow QToolButton{border:none;background-color:transparent;color:#f0f0f0;}#MelodeckWindow QLabel{color:#f0f0f0;}#SettingWindow #setItemListView{background-color:#111821;color:#e8edf2;border:none;}#SettingWindow #rightPanel{background-color:#0b1016;color:#e8edf2;}#SettingWindow #rightPanel QLabel{color:#e8edf2;}#VersionDialog QLabel,#VersionDialog QListView{color:#f0f0f0;}#VersionDialog QListView{background-color:#1d3557;border:none;}#HuidaZdMainWindow QLabel,#HuidaZdBetteryWindow QLabel{color:#f0f0f0;}#UpdateDialog QLabel{color:#f0f0f0;}HICarWindow QLabel,HICarWindow QPushButton{color:#f0f0f0;}#SettingWindow #rightPanel QCheckBox{color:#e8edf2;}#SettingWindow #rightPanel QCheckBox::indicator{width:14px;height:14px;border:2px solid #e8edf2;background:transparent;}#SettingWindow #rightPanel QCheckBox::indicator:checked{background:#3d8fd1;}</WidgetStyleSheet>
    <ButtonStyleSheet>QPushButton{color:#f0f0f0;background-color:#2f5e91;border-style:solid;border-radius:4px;}QPushButton:pressed,QPushButton:checked{background-color:#3d7cc0;}QPushButton:disabled{color:#a0a8b0;background-color:#3a4654;}</ButtonStyleSheet>
    <SliderStyleSheet>QSlider::groove:horizontal{height:6px;background:#33414f;}QSlider::sub-page:horizontal{height:6px;background:#4a90d9;}QSlider::handle:horizontal{width:18px;margin:-6px 0;border-radius:9px;background:#f0f0f0;}</SliderStyleSheet>
    <ScrollBarStyleSheet>QScrollBar:vertical{width:8px;}</ScrollBarStyleSheet>
    <CheckBoxStyleSheet>QCheckBox{spacing:8px;}</CheckBoxStyleSheet>
    <RadioBoxStyleSheet>QRadioButton{spacing:8px;}</RadioBoxStyleSheet>
    <ZovDialogStyleSheet>ZovDialog{background:#1d3557;}ZovDialog QLabel{color:#f0f0f0;}</ZovDialogStyleSheet>
    <FocusStyleSheet FocusColor="#FF8800">*:focus{border:2px solid #ff8800;}</FocusStyleSheet>
  </Screen_800x480>
  <Screen_1024x600 fontsize="32">
    <WidgetStyleSheet>QLabel#stubLabel{font-size:auto;color:#f0f0f0;background:#1d3557;}#HuidaZdMainWindow QLabel,#HuidaZdBetteryWindow QLabel{color:#f0f0f0;}</WidgetStyleSheet>
    <ButtonStyleSheet>ZovDialog QPushButton{color:#f0f0f0;background-color:#2f5e91;border-style:solid;border-radius:4px;}</ButtonStyleSheet>
    <ZovDialogStyleSheet>ZovDialog{background:#1d3557;}ZovDialog QLabel{color:#f0f0f0;}</ZovDialogStyleSheet>
  </Screen_1024x600>
</StyleSheets>
EOF

# The profile's display data set that the Orvan13 box's timing builds on.
if [ "$mcu" = 13 ]; then
    printf '[DISPLAY_INTERFACE]\nScreenType=1\n[LCD_CLOCK]\nCLKSource=0\n[LCD_TIMMING]\nWidth=800\nHeight=480\n' \
        > "$root/zovprofile/vyrdata.ini"
fi

# The decoder box's settings page and the data sets it may ask for.
if [ "$mcu" = 16 ]; then
    echo "SettingItemTypes=0x83, 0x84, 0x87, 0x89, 0x90, 0x93, 0x94" >> "$root/data/zovcfg/FactoryConfig.ini"
    mkdir -p "$root/zovprofile/vyrdata"
    printf 'lcd 800x480\n' > "$root/zovprofile/vyrdata/vyrdata_3.ini"
fi

# Display data sets the key box of McuType 7 may ask for ('dataset 3').
if [ "$mcu" = 7 ]; then
    mkdir -p "$root/zovprofile/vyrdata"
    printf 'lcd 800x480\n' > "$root/zovprofile/vyrdata/vyrdata3_800x480.ini"
fi

# Skin bundles built with the tree.
mkdir -p "$root/zovprofile/resources"
cp "$build"/zovprofile/resources/*.rcc "$root/zovprofile/resources/" 2>/dev/null || true
# A product with another home screen ships that launcher's skin as the
# launcher skin ("Launcher-<class>.rcc"); the grid and the box launcher use
# their own bundles, which the launcher window falls back to.
case "$launcher" in
    Clockhome|Pagehome|Tunehome)
        for bundle in "$build"/zovprofile/resources/"$launcher"-*.rcc; do
            [ -e "$bundle" ] || continue
            name=$(basename "$bundle")
            cp "$bundle" "$root/zovprofile/resources/Launcher-${name#"$launcher"-}"
        done ;;
esac

# Wallpapers drawn with the tree (800x480 and 1024x600, with thumbnails) for
# the settings' "Wallpaper" page.
rm -rf "$root/zovprofile/wallpaper"
if [ -d "$build/zovprofile/wallpaper" ]; then
    cp -r "$build/zovprofile/wallpaper" "$root/zovprofile/"
    # The product's own wallpaper until the user picks one.
    echo "Wallpaper=dusk.jpg" >> "$root/data/zovcfg/FactoryConfig.ini"
fi
printf '%s' "$factory_groups" >> "$root/data/zovcfg/FactoryConfig.ini"

# Boot logos for the factory menu's boot-logo window; "changelogo" is the
# scripted stand-in of tests/fakes.
rm -rf "$root/zovprofile/bootlogo"
if [ -d "$build/zovprofile/bootlogo" ]; then
    cp -r "$build/zovprofile/bootlogo" "$root/zovprofile/"
fi

# Stub plugins for the apps the start-up order loads (settings 8, reversing
# camera 12, MCU 401, CAN 400, Bluetooth 3, Bluetooth audio sender 404) and
# for the sound processor (403), which takes the settings' sound frames; the
# launchers (app 10) are real. The settings reach the audio sender through
# the sender library's stand-in (build/lib/libAirlute.so), not this plugin.
# The apps the mode key and the launcher tiles start that have no plugin here
# (CarPlay, CarLife, video, AV-in, photos, ...) get theirs too, so the
# mode key goes round every source instead of stopping at a missing one;
# so do the DVR (23) and its view (25), which the 360-degree and camera
# views of the CAN and decoder boxes open.
for name in Setting Backsight Pelmora Kanvio ZovSound BlueTooth Airlute \
            ZovCarPlay ZovCarLife ZovCarAuto ZovECLink Cinevra Avin Photo Axlenote DVR Roadglass; do
    cp "$build/testplugins/lib$name.so" "$root/usr/lib/lib$name.so"
done
# Every real plugin built so far, in place of its stub.
for lib in "$build"/plugins/lib*.so; do
    [ -e "$lib" ] && cp "$lib" "$root/usr/lib/"
done

# The unit's player build prints the length, the position and a file's end
# by itself; the machine's mplayer does when asked: platform/mplayer asks it.
# It runs the next mplayer on PATH after its own folder.
if [ -x "$build/demoplayer/mplayer" ]; then
    mkdir -p "$root/usr/bin"
    cp "$build/demoplayer/mplayer" "$root/usr/bin/mplayer"
fi

# The unit's private session bus: its configuration and the phone-link
# services it activates, each the stand-in link service of the tests
# (fake-link-service), which writes the calls it gets to linkbus/calls.log.
rm -rf "$root/linkbus"
if [ -f "$build/demobus/session.conf" ]; then
    cp -r "$build/demobus" "$root/linkbus"
fi

if [ "$prepare" = 1 ]; then
    echo "demo root prepared: $root"
    exit 0
fi

if [ -n "${DISPLAY:-}" ]; then
    if command -v Xephyr >/dev/null; then
        n=50
        while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
        Xephyr ":$n" -screen 800x480x24 -nolisten tcp -title "Zov head unit" -br -noreset \
            >"$root/xephyr.log" 2>&1 &
        xephyr=$!
        trap 'kill "$xephyr" 2>/dev/null || true' EXIT
        for _ in $(seq 100); do
            [ -e "/tmp/.X11-unix/X$n" ] && break
            sleep 0.1
        done
        DISPLAY=":$n" run_unit
    else
        echo "Xephyr is missing: the unit runs on the desktop itself."
        desktop=1
        run_unit -geometry 800x480+0+0
    fi
else
    echo "No desktop display: starting a virtual one (Xvfb, 800x480x24)."
    # The same options again inside, where they were all accepted once.
    exec xvfb-run -a -s "-screen 0 800x480x24 -nolisten tcp" bash "$0" --inside "${options[@]}"
fi
