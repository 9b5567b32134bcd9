#!/bin/sh
# Fails when the shared library exports anything but the qx functions, or none.
lib="$1"
exported=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRVW]$/ {print $3}')
stray=$(printf '%s\n' "$exported" | grep -v -E '^(qx[A-Za-z0-9]+|_init|_fini)$' || true)
if [ -n "$stray" ]; then
  echo "exported besides the qx functions:"; printf '%s\n' "$stray"; exit 1
fi
printf '%s\n' "$exported" | grep -q '^qx' || { echo "no qx function exported"; exit 1; }
