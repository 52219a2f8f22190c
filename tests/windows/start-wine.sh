#!/bin/sh
# Makes the Wine prefix quietly if it is missing and starts a server that
# stays up until `wineserver -k`. usage: start-wine.sh WINESERVER WINEBOOT
#
# The server and the services that wineboot starts keep running after this
# script: their output goes to a file, so that they do not hold the test's
# pipes open.
mkdir -p "$WINEPREFIX" || exit 1
"$1" -p >/dev/null 2>&1 </dev/null || exit 1
"$2" --init >"$WINEPREFIX/wineboot.log" 2>&1 </dev/null
status=$?
cat "$WINEPREFIX/wineboot.log"
exit $status
