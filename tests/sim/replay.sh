#!/usr/bin/env bash
# torvane-sim --record writes each match's replay, and --replay prints what that match printed, line for line
# (the first match of the run from its scene on: the start-up before it is the run's); a replay of other
# content, of another format or damaged is refused in one line and plays nothing.
#   replay.sh torvane-sim CONTENT WORK
set -euo pipefail
sim="$1"
content="$2"
work="$3"
rm -rf "$work"
mkdir -p "$work"
fail() {
    echo "replay.sh: $*" >&2
    exit 1
}

"$sim" --bot expert --matches 3 --seed 4 --trace sfx,fx,anim --record "$work/rec" >"$work/run.txt"
[[ $(ls "$work/rec" | wc -l) == 3 ]] || fail "expected three replays, found: $(ls "$work/rec")"

# The run's lines cut where each match ends (its replay: line), without the simulator's own match and summary
# lines.
awk -v dir="$work" '
    /^replay: / { n++; next }
    /^match [0-9]+: |^summary: / { next }
    { print > (dir "/segment-" (n + 1) ".txt") }' "$work/run.txt"
for n in 1 2 3; do
    file="$work/rec/match-000$n.replay"
    grep -qx "replay: $file" "$work/run.txt" || fail "no 'replay: $file' line"
    "$sim" --replay "$file" --trace sfx,fx,anim >"$work/replay-$n.txt"
    lines=$(wc -l <"$work/replay-$n.txt")
    ((lines > 100)) || fail "the replay of match $n printed only $lines lines"
    if ((n == 1)); then
        tail -n "$lines" "$work/segment-1.txt" >"$work/expected-1.txt"
    else
        cp "$work/segment-$n.txt" "$work/expected-$n.txt"
    fi
    diff -u "$work/expected-$n.txt" "$work/replay-$n.txt" >&2 || fail "the replay of match $n printed otherwise"
done

# The folder at once, on one app: each replay's lines, then the line the recording printed where it ended.
for n in 1 2 3; do
    cat "$work/expected-$n.txt"
    echo "replay: $work/rec/match-000$n.replay"
done >"$work/expected-all.txt"
"$sim" --replay "$work/rec" --trace sfx,fx,anim >"$work/replay-all.txt" 2>/dev/null
diff -u "$work/expected-all.txt" "$work/replay-all.txt" >&2 || fail "the folder of replays played otherwise"

refused() {  # refused FILE MESSAGE [ARGS...]: exit code 2, that one line on standard error, nothing on standard output
    local file="$1" message="$2"
    shift 2
    local code=0
    "$sim" --replay "$file" "$@" >"$work/out.txt" 2>"$work/err.txt" || code=$?
    [[ $code == 2 ]] || fail "$file: exit code $code, expected 2"
    [[ ! -s "$work/out.txt" ]] || fail "$file: a refused replay printed $(head -c 200 "$work/out.txt")"
    [[ $(wc -l <"$work/err.txt") == 1 ]] && grep -q "$message" "$work/err.txt" ||
        fail "$file: expected one line saying '$message', found: $(cat "$work/err.txt")"
}
# Other content: the same folder with one value changed.
cp -r "$content" "$work/content"
sed -i 's/"coins": 0,/"coins": 1,/' "$work/content/resources.json"
refused "$work/rec/match-0002.replay" "recorded with other game content" --content "$work/content"
printf 'AgAAAAAAAAAA\n' >"$work/format.replay"  # format 2
refused "$work/format.replay" "made by another version of the game"
head -c 40 "$work/rec/match-0002.replay" >"$work/cut.replay"
refused "$work/cut.replay" "this replay is damaged"
printf 'not a replay at all\n' >"$work/text.replay"
refused "$work/text.replay" "this replay is damaged"
refused "$work/missing.replay" "cannot read the replay"
echo "replay.sh: 3 replays played as recorded, 5 bad ones refused"
