#!/usr/bin/env bash
# Kills the simulator at every sync of the save file (fsync or fdatasync, by strace's fault injection) during a
# purchase, a win and a level clear, and checks after each kill that the store holds the state from before the
# operation or the one after it, never one between (paid without the upgrade, a win's coins without its phase).
#   kill_at_sync.sh TORVANE_SIM WORK      prints one line per operation: syncs, kills, states before/after/torn
# Exits 0 when nothing was torn, 1 when something was, 77 when strace cannot run here (the test is skipped).
set -uo pipefail

sim="$1"
work="$2"
command -v strace >/dev/null 2>&1 || { echo "strace is missing (tools/install-deps.sh installs it)"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
strace -f -o /dev/null true 2>/dev/null || { echo "strace cannot trace here"; exit 77; }

# The keys an operation writes, read back by the simulator from the store as it was left.
read_state() {  # store-file keys... -> one line of values
    local store="$1"
    shift
    local script="$work/read.txt"
    : > "$script"
    for key in "$@"; do echo "store $key" >> "$script"; done
    "$sim" --save "$store" --script "$script" 2>/dev/null | grep '^store ' | sed 's/^store [^ ]* = //' | tr '\n' ' '
}

torn_total=0
# name | the setup script | the operation's script | the keys it writes
operations=(
  "purchase|save Coins_Key int 1000|ui UpgradeHealth|Coins_Key PlayerHealth_Key HealthPrice_Key"
  "win|save AgentHealth_Key int 1\nsave LevelPhaseNo_Key int 3|ui StartGame\nbot basic 60|Coins_Key CoinsReward_Key; LevelPhaseNo_Key AgentHealth_Key AgentPower_Key SelectedLevel_Key"
  "level clear|save AgentHealth_Key int 1\nsave LevelPhaseNo_Key int 9|ui StartGame\nbot basic 60|Coins_Key CoinsReward_Key; LevelPhaseNo_Key AgentHealth_Key AgentPower_Key SelectedLevel_Key Skin_1_IsUnlocked_Key Skin_1_UnlockType_Key Weapon_1_IsUnlocked_Key Weapon_1_UnlockType_Key"
)
for operation in "${operations[@]}"; do
    IFS='|' read -r name setup op keys <<< "$operation"
    dir="$work/${name// /_}"
    mkdir -p "$dir"
    printf "$setup\n" > "$dir/setup.txt"
    printf "$op\n" > "$dir/op.txt"
    "$sim" --save "$dir/before.db" --script "$dir/setup.txt" > /dev/null 2>&1 || { echo "$name: the setup failed"; exit 1; }
    # The keys are read from copies, so that reading (which seeds missing keys) changes no file of the run.
    cp "$dir/before.db" "$dir/read.db"
    before="$(read_state "$dir/read.db" $keys)"
    cp "$dir/before.db" "$dir/after.db"
    strace -f -e trace=fsync,fdatasync -o "$dir/syncs.txt" "$sim" --save "$dir/after.db" --script "$dir/op.txt" > /dev/null 2>&1
    syncs=$(grep -c 'sync(' "$dir/syncs.txt")
    cp "$dir/after.db" "$dir/read.db"
    after="$(read_state "$dir/read.db" $keys)"
    [[ "$before" != "$after" ]] || { echo "$name: the operation changed nothing ($before)"; exit 1; }
    counts_before=0 counts_after=0 torn=0
    for ((n = 1; n <= syncs; ++n)); do
        rm -f "$dir"/killed.db*
        cp "$dir/before.db" "$dir/killed.db"
        # The shell's own "Killed" line goes to the void with the run's output.
        exec 3>&2 2> /dev/null
        strace -f -o /dev/null -e trace=fsync,fdatasync -e inject=fsync,fdatasync:signal=KILL:when=$n \
            "$sim" --save "$dir/killed.db" --script "$dir/op.txt" > /dev/null 2>&1
        exec 2>&3 3>&-
        rm -f "$dir"/read.db*
        for f in "$dir"/killed.db*; do cp "$f" "$dir/read.db${f#$dir/killed.db}"; done
        state="$(read_state "$dir/read.db" $keys)"
        if [[ "$state" == "$before" ]]; then
            ((++counts_before))
        elif [[ "$state" == "$after" ]]; then
            ((++counts_after))
        else
            ((++torn))
            echo "  $name, killed at sync $n: $state (before: $before; after: $after)"
        fi
    done
    echo "$name: $syncs syncs, killed at each: $counts_before before, $counts_after after, $torn torn"
    torn_total=$((torn_total + torn))
done
[[ $torn_total -eq 0 ]]
