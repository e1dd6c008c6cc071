#!/usr/bin/env bash
# Ctrl-C during a campaign stops the workers and leaves a report of the players finished so far, marked as
# partial, with no worker left running and no staging folder behind; the players finished are a like share of
# each profile (the profiles take turns).
#   campaign_interrupt.sh torvane-sim WORK
set -euo pipefail
sim="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"

# Enough players that the run is still going when the signal comes, on any build.
"$sim" --campaign 6 --players 40 --profile novice,expert --workers 2 --report "$work/report" 2>"$work/err" &
pid=$!
# Stop it once both workers run and have had time to finish a player or two (a player of six matches takes a
# fraction of a second, the whole run several seconds).
for _ in $(seq 1 200); do
    (($(pgrep -P "$pid" | wc -l) >= 2)) && break
    sleep 0.05
done
sleep 0.5
kill -INT "$pid"
rc=0
wait "$pid" || rc=$?
if [[ "$rc" != 130 ]]; then
    echo "the stopped campaign exited with $rc, expected 130:"; cat "$work/err"; exit 1
fi
if pgrep -P "$pid" >/dev/null; then
    echo "workers still run after the stop"; exit 1
fi
status=$(grep '^status=' "$work/report/campaign.txt")
finished=$(sed -n 's/^players_finished=//p' "$work/report/campaign.txt")
if [[ "$status" != status=partial ]]; then
    echo "campaign.txt says $status"; exit 1
fi
if ((finished >= 80)); then
    echo "all $finished players finished before the stop; the test did not stop anything"; exit 1
fi
rows=$(($(wc -l <"$work/report/matches.csv") - 1))
if ((rows != finished * 6)); then
    echo "matches.csv holds $rows rows for $finished finished players of 6 matches"; exit 1
fi
# Players start in turns across the profiles: the counts differ by no more than the two in flight and one.
novice=$(awk -F, 'NR > 1 && $2 == "novice" && $3 == 1' "$work/report/matches.csv" | wc -l)
expert=$(awk -F, 'NR > 1 && $2 == "expert" && $3 == 1' "$work/report/matches.csv" | wc -l)
if ((novice - expert > 3 || expert - novice > 3)); then
    echo "the stopped run holds $novice novice and $expert expert players"; exit 1
fi
grep -q 'Partial report' "$work/report/index.html" || { echo "index.html does not say it is partial"; exit 1; }
grep -q "campaign: stopped: $finished of 80 players finished" "$work/err" || { cat "$work/err"; exit 1; }
if compgen -G "$work/.report.staging-*" >/dev/null; then
    echo "a staging folder was left behind"; exit 1
fi
echo "stopped with $finished of 80 players finished ($novice novice, $expert expert)"
