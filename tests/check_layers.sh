#!/bin/sh
# Fails when a layer includes a header of a layer above it: core/ knows nothing above
# it, engine/ knows core/, operators/ know engine/ and core/, api/ knows all three,
# and demo/ includes only api/kovra.h and its own headers.
root="$1"
status=0

# check <directory> <directories whose headers it may not include>
check() {
  dir="$1"; shift
  for above in "$@"; do
    for header in "$root/$above"/*.h; do
      name=$(basename "$header")
      found=$(grep -l "#include \"$name\"" "$root/$dir"/*.cpp "$root/$dir"/*.h 2>/dev/null || true)
      if [ -n "$found" ]; then
        echo "$dir/ includes $above/$name:"; echo "$found"; status=1
      fi
    done
  done
}

check core engine operators api
check engine operators api
check operators api
stray=""
for name in $(grep -ho '#include "[^"]*"' "$root"/demo/*.cpp "$root"/demo/*.h 2>/dev/null | cut -d'"' -f2 | sort -u); do
  [ "$name" = kovra.h ] || [ -f "$root/demo/$name" ] || stray="$stray $name"
done
if [ -n "$stray" ]; then
  echo "demo/ includes more than kovra.h and its own headers:$stray"; status=1
fi
exit $status
