# A private CUPS scheduler for the packaging tests, sourced by them: its own
# configuration, spool and port on the loopback interface, in a temporary
# folder $tmp that goes with the scheduler when the test exits.
#   cupsd_require TEST TOOL...   skips (77) unless root with each TOOL
#   cupsd_folders KIND           $tmp and the scheduler's folders; its
#                                programs the system's, with an empty
#                                $tmp/serverbin/KIND for the tree's own
#   cupsd_start [LINE...]        starts it, cups-files.conf ending in the
#                                LINEs; exports CUPS_SERVER
# After cupsd_start, $pid is the scheduler's and $tmp/log/error_log its log.

cupsd_require() {
    test=$1
    shift
    [ "$(id -u)" = 0 ] || { echo "$test: runs a CUPS scheduler as root; skipped"; exit 77; }
    for tool in cupsd lpadmin lp lpstat "$@"; do
        command -v "$tool" > /dev/null || { echo "$test: $tool is not installed; skipped"; exit 77; }
    done
}

pid=""
cupsd_stop() {
    if [ -n "$pid" ]; then
        kill "$pid" 2> /dev/null
        wait "$pid" 2> /dev/null
        pid=""
    fi
}

cupsd_folders() {
    tmp=$(mktemp -d)
    [ -d "$tmp" ] || exit 1
    trap 'cupsd_stop; rm -rf "$tmp"' EXIT
    trap 'exit 1' HUP INT TERM
    mkdir -p "$tmp/etc" "$tmp/serverbin/$1" "$tmp/spool" "$tmp/tmp" "$tmp/cache" "$tmp/run" \
        "$tmp/log"
    chmod 755 "$tmp" "$tmp/serverbin" "$tmp/serverbin/$1"
    chmod 1777 "$tmp/tmp"
    for d in /usr/lib/cups/*; do
        [ "$(basename "$d")" = "$1" ] || ln -s "$d" "$tmp/serverbin/"
    done
}

cupsd_start() {
    {
        echo "ServerRoot $tmp/etc"
        echo "ServerBin $tmp/serverbin"
        echo "RequestRoot $tmp/spool"
        echo "TempDir $tmp/tmp"
        echo "CacheDir $tmp/cache"
        echo "StateDir $tmp/run"
        echo "ErrorLog $tmp/log/error_log"
        echo "AccessLog $tmp/log/access_log"
        echo "PageLog $tmp/log/page_log"
        for line in "$@"; do echo "$line"; done
    } > "$tmp/etc/cups-files.conf"
    # A spare port: one picked at random, another if the scheduler cannot
    # take it.
    started=0
    for try in 1 2 3 4 5; do
        port=$(awk -v seed="$$$try" 'BEGIN { srand(seed); print 20000 + int(rand() * 30000) }')
        {
            echo "Listen 127.0.0.1:$port"
            echo "LogLevel debug"
            echo "MaxLogSize 0"  # the whole log stays, for the report of a failed job
            echo "WebInterface No"
            echo "Browsing No"
            echo "DefaultAuthType None"
            echo "<Location />"
            echo "  Order allow,deny"
            echo "  Allow 127.0.0.1"
            echo "</Location>"
            echo "<Policy default>"
            echo "  <Limit All>"
            echo "    Order deny,allow"
            echo "  </Limit>"
            echo "</Policy>"
        } > "$tmp/etc/cupsd.conf"
        cupsd -f -c "$tmp/etc/cupsd.conf" -s "$tmp/etc/cups-files.conf" \
            > "$tmp/log/cupsd.out" 2>&1 &
        pid=$!
        CUPS_SERVER=127.0.0.1:$port
        export CUPS_SERVER
        i=0
        while [ $i -lt 50 ] && kill -0 "$pid" 2> /dev/null; do
            if lpstat -r 2> /dev/null | grep -q 'is running'; then
                started=1
                break
            fi
            sleep 0.1
            i=$((i + 1))
        done
        [ "$started" = 1 ] && return 0
        cupsd_stop
    done
    echo "FAIL: the scheduler did not start"
    cat "$tmp/log/cupsd.out"
    tail -20 "$tmp/log/error_log" 2> /dev/null
    exit 1
}
