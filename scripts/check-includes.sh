#!/usr/bin/env bash
# The subsystems of Classes/ include each other in one direction only (README "Folder layout",
# docs/architecture.md):
#
#   data -> board -> player -> windows -> level, map, editor -> app
#
# A file may include headers of its own folder and of folders before it, never after it (level,
# map and the level editor's screen do not include each other). Two named exceptions:
#   - the shell's services in app/, which every subsystem uses; their headers include no scene,
#     window or other app/ header (only each other);
#   - the board's Random, GameStatus and MapItemBuff, which the level record in data/ uses.
# Prints every include against the order and fails when there is one. ./test runs it first.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A rank=([data]=0 [board]=1 [player]=2 [windows]=3 [level]=4 [map]=4 [editor]=4 [app]=5)
services=" GameEvent WallClock SoundMgr SoundType Res Shake Comfort JniUtil Channel ChannelMsgDispatcher Global WinOriginType "
boardShared=" Random GameStatus MapItemBuff "

bad=0
while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    from=${file#Classes/}
    from=${from%%/*}
    if [ -z "${rank[$from]:-}" ]; then
        echo "$file: Classes/$from/ has no place in the subsystem order (scripts/check-includes.sh)" >&2
        bad=1
        continue
    fi
    [[ "$text" =~ \"([^\"]+)\.h\" ]] || continue
    target=${BASH_REMATCH[1]}
    to=${target%%/*}
    name=${target#*/}
    [ -n "${rank[$to]:-}" ] || continue # an engine or library header
    stem=${file##*/}
    stem=${stem%.*}
    why=""
    if [ "$from" = app ] && [[ "$services" == *" $stem "* ]] && [[ "$file" == *.h ]]; then
        if [ "$to" != app ] || [[ "$services" != *" $name "* ]]; then
            why="the header of a shell service includes only engine headers and other services"
        fi
    elif [ "$to" = app ] && [[ "$services" == *" $name "* ]]; then
        :
    elif [ "$to" = board ] && [[ "$boardShared" == *" $name "* ]]; then
        :
    elif [ "$to" = "$from" ]; then
        :
    elif [ "${rank[$to]}" -ge "${rank[$from]}" ]; then
        why="$from/ may include only folders before it: data -> board -> player -> windows -> level, map, editor -> app"
    fi
    if [ -n "$why" ]; then
        echo "$file:$line: includes $to/$name.h: $why" >&2
        bad=1
    fi
done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include "[a-z]+/[^"]+\.h"' Classes/*/*.h Classes/*/*.cpp)

if [ "$bad" != 0 ]; then
    echo "check-includes: includes against the subsystem order (scripts/check-includes.sh says which)" >&2
    exit 1
fi
