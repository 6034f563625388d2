#!/usr/bin/env bash
# The Windows command-line program under Wine, end to end on a game folder reached through Wine's
# Z: drive: it names the 20 slots, replaces one keeping the stock file as its backup, restores it,
# refuses a change while another holds the music folder's lock, converts and matches another
# audio file with the converter beside it, and keeps the game folder in the system's registry,
# where a Windows tool reads it back; and it moves a soundtrack as a pack from one game folder
# into another, byte for byte, and refuses a pack built to harm with nothing changed.
# Usage: WindowsCliTest.sh WINE CLI.exe SOURCE-FOLDER WORK-FOLDER   (exit 77: skipped)
set -uo pipefail
wine=$1 cli=$2 source=$3 work=$4
[ -n "${WINEPREFIX:-}" ] || { echo "skipped: no Wine prefix (run through scripts/test-win.sh)"; exit 77; }

fail() { echo "FAILED: $*" >&2; exit 1; }
run() { timeout 60 "$wine" "$cli" "$@" | tr -d '\r'; }
windows() { printf 'Z:%s' "${1//\//\\}"; }

rm -rf "$work" && mkdir -p "$work"
game="$work/my game; \$(x) & co"
"$source/scripts/make-game-folder.sh" "$game" --size 5000 >/dev/null || fail "no game folder"
music="$game/data/music"
stem=$(cut -d, -f5 "$source/data/TrackStems.txt")
stock=$(md5sum <"$music/$stem.mus")
# MP3 data of `length` bytes filled with `fill`: MPEG-2 Layer III frames of 36 bytes (8 kbps,
# 16 kHz), the last one cut where the length ends.
mp3_frames() {
    local length=$1 fill=$2 payload
    payload=$(head -c 32 /dev/zero | tr '\0' "$fill")
    for _ in $(seq $((length / 36 + 1))); do printf '\xff\xf3\x18\x00%s' "$payload"; done |
        head -c "$length"
}
{ printf 'ID3\x03\x00\x00\x00\x00\x00\x00'; mp3_frames 3024 A; } >"$work/new song.mp3"

# The converter ships beside the program, so loudness matching can be stored as on, and off.
[ "$(run settings loudness on)" = "on" ] || fail "settings loudness on was refused"
[ "$(run settings loudness)" = "on" ] || fail "an 'on' was not stored"
[ "$(run settings loudness off)" = "off" ] || fail "settings loudness off was refused"

# Another audio file is converted and matched to the stock track of a game folder of real MP3
# audio, a text file named .mp3 is refused as no audio, and the slots' loudness is measured.
audio="$work/audio game"
"$source/scripts/make-game-folder.sh" "$audio" --size 5000 --audio "$source/tests/data/tone.mp3" \
    >/dev/null || fail "no game folder of audio"
ffmpeg -nostdin -v error -f lavfi -i 'sine=frequency=440:sample_rate=48000:duration=3' -ac 1 \
    -c:a flac -metadata artist='Flac Band' -metadata title='Lossless Song' "$work/song.flac" ||
    fail "no FLAC file"
out=$(run change 6 "$(windows "$work/song.flac")" --game-folder "$(windows "$audio")" \
    --loudness on) || fail "change of a FLAC file: $out"
[ "$(head -n 1 <<<"$out")" = "Flac Band - Lossless Song" ] || fail "change printed '$out'"
grep -q '^converted from FLAC (48 kHz mono) to MP3 ' <<<"$out" || fail "no conversion line: $out"
printf 'Not music at all.\n' >"$work/notes.mp3"
out=$(timeout 60 "$wine" "$cli" change 7 "$(windows "$work/notes.mp3")" \
    --game-folder "$(windows "$audio")" 2>&1 | tr -d '\r')
[ "${PIPESTATUS[0]}" -eq 1 ] || fail "a text file named .mp3 was taken: $out"
grep -q 'is not an audio file that can be read' <<<"$out" || fail "the text file's refusal: $out"
out=$(run loudness 6 --game-folder "$(windows "$audio")" --json) || fail "loudness: $out"
grep -q 'LUFS\|lufs' <<<"$out" || fail "loudness printed '$out'"

# A soundtrack as one file: the audio game's replaced slot goes into a pack and from there into a
# fresh game folder, byte for byte, with its backup; packs built to harm are refused, naming the
# pack, with nothing in the game folder changed.
packed="$work/packed game"
"$source/scripts/make-game-folder.sh" "$packed" --size 5000 >/dev/null ||
    fail "no game folder to pack into"
packedMusic="$packed/data/music"
sixth=$(cut -d, -f6 "$source/data/TrackStems.txt")
out=$(run export "$(windows "$work/saved.zip")" --game-folder "$(windows "$audio")") ||
    fail "export: $out"
out=$(run import "$(windows "$work/saved.zip")" --game-folder "$(windows "$packed")") ||
    fail "import: $out"
grep -q '^[0-9]* slots applied from ' <<<"$out" || fail "import printed '$out'"
grep -q '^06  Flac Band - Lossless Song$' <<<"$out" || fail "import named no slot 6: $out"
cmp -s "$audio/data/music/$sixth.mus" "$packedMusic/$sixth.mus" ||
    fail "the imported slot is not the exported one byte for byte"
[ -f "$packedMusic/$sixth.orig.mus" ] || fail "the import kept no backup"
before=$(cd "$packedMusic" && md5sum ./* | LC_ALL=C sort)
# A pack whose entry climbs out of it, and one cut short.
python3 - "$work/saved.zip" "$work/climbs.zip" <<'PY' || fail "no hostile pack"
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as source, zipfile.ZipFile(sys.argv[2], "w") as target:
    manifest = json.loads(source.read("soundtrack.json"))
    slot = manifest["slots"][0]
    data = source.read(slot["file"])
    slot["file"] = "../" + slot["file"]
    target.writestr(slot["file"], data)
    target.writestr("soundtrack.json", json.dumps(manifest))
PY
head -c 200 "$work/saved.zip" >"$work/cut.zip"
for hostile in climbs cut; do
    out=$(timeout 60 "$wine" "$cli" import "$(windows "$work/$hostile.zip")" \
        --game-folder "$(windows "$packed")" 2>&1 | tr -d '\r')
    [ "${PIPESTATUS[0]}" -eq 1 ] || fail "the $hostile pack was applied: $out"
    grep -q "Cannot apply the pack .*$hostile.zip" <<<"$out" ||
        fail "the $hostile pack's refusal: $out"
    [ "$(cd "$packedMusic" && md5sum ./* | LC_ALL=C sort)" = "$before" ] ||
        fail "the $hostile pack changed the game folder"
done

rows=$(run list --game-folder "$(windows "$game")") || fail "list: $rows"
[ "$(head -n 1 <<<"$rows")" = "#   st name" ] || fail "list gave no header line: $rows"
[ "$(tail -n +2 <<<"$rows" | grep -c .)" -eq 20 ] || fail "list gave not 20 rows: $rows"

out=$(run change 5 "$(windows "$work/new song.mp3")" --game-folder "$(windows "$game")") ||
    fail "change: $out"
[ "$out" = "new song" ] || fail "change printed '$out', not the stamped base name"
[ "$(md5sum <"$music/$stem.orig.mus")" = "$stock" ] || fail "the backup is not the stock file"
head -c 3034 "$music/$stem.mus" | cmp -s - "$work/new song.mp3" || fail "the slot is not the new file"
ls "$music" | grep -q grvx3tmp && fail "a temporary copy was left: $(ls "$music")"

out=$(run restore 5 --game-folder "$(windows "$game")") || fail "restore: $out"
[ "$(md5sum <"$music/$stem.mus")" = "$stock" ] || fail "restore did not put the stock file back"
[ -e "$music/$stem.orig.mus" ] && fail "the backup was not taken back"

# Two runs on one slot at once, in a game folder of their own: a change held at its decision by
# the test hook keeps the music folder's lock, so a second change that may wait only briefly is
# refused, says why and changes nothing, and the slot ends as the first change alone leaves it.
other="$work/other game"
"$source/scripts/make-game-folder.sh" "$other" --size 5000 >/dev/null || fail "no second game folder"
otherMusic="$other/data/music"
otherStock=$(md5sum <"$otherMusic/$stem.mus")
mp3_frames 2000 B >"$work/second.mp3"
GRVX3_TEST_PAUSE_AT_DECISION_MS=6000 timeout 60 "$wine" "$cli" change 5 \
    "$(windows "$work/new song.mp3")" --game-folder "$(windows "$other")" >"$work/held.out" 2>&1 &
held=$!
# The folder's lock file is made by the first operation in it, just before the lock is taken.
for ((i = 0; i < 300; i++)); do
    [ -e "$otherMusic/grvx3-soundtrack.lock" ] && break
    sleep 0.1
done
[ -e "$otherMusic/grvx3-soundtrack.lock" ] || fail "the held change never took the folder's lock"
sleep 0.5
GRVX3_TEST_LOCK_BOUND_MS=200 timeout 60 "$wine" "$cli" change 5 "$(windows "$work/second.mp3")" \
    --game-folder "$(windows "$other")" >"$work/refused.out" 2>"$work/refused.err"
refusedStatus=$?
wait $held || fail "the held change failed: $(tr -d '\r' <"$work/held.out")"
[ $refusedStatus -eq 1 ] || fail "the refused change exited $refusedStatus"
[ "$(tr -d '\r' <"$work/refused.err")" = \
    "Another change or restore of this game is running. Try again when it has ended." ] ||
    fail "the refused change said '$(tr -d '\r' <"$work/refused.err")'"
[ -s "$work/refused.out" ] && fail "the refused change printed '$(cat "$work/refused.out")'"
[ "$(md5sum <"$otherMusic/$stem.orig.mus")" = "$otherStock" ] || fail "the backup is not the stock file"
head -c 3034 "$otherMusic/$stem.mus" | cmp -s - "$work/new song.mp3" ||
    fail "the slot is not the held change's file"

# With no folder stored in either entry, the program says so in the words of Windows, where no
# Wine prefix is looked in.
for entry in 'HKLM\Software\Norvane\GRVX3PC' 'HKCU\Software\Norvane\GRVX3PC'; do
    timeout 60 "$wine" reg.exe delete "$entry" /v InstallPath /f /reg:32 >/dev/null 2>&1
done
out=$(timeout 60 "$wine" "$cli" game-folder 2>&1 | tr -d '\r')
noneStatus=$?
[ "$noneStatus" -eq 1 ] || fail "game-folder with none stored exited $noneStatus: $out"
[ "$out" = "grvx3-soundtrack: no game folder is stored in the registry" ] ||
    fail "game-folder with none stored said '$out'"
out=$(timeout 60 "$wine" "$cli" list 2>&1 | tr -d '\r')
grep -q 'no game folder is stored in the registry; pass --game-folder DIR' <<<"$out" ||
    fail "list with none stored said '$out'"
grep -qi 'wine' <<<"$out" && fail "list with none stored spoke of Wine: $out"

run game-folder "$(windows "$game")" >/dev/null || fail "game-folder could not store the folder"
# The folder is stored in the 32-bit view, where the game reads it.
stored=$(timeout 60 "$wine" reg.exe query 'HKLM\Software\Norvane\GRVX3PC' /v InstallPath /reg:32 2>/dev/null |
    tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p')
[ "$stored" = "$(windows "$game")" ] || fail "the registry holds '$stored'"
[ "$(run game-folder)" = "$(windows "$game")" ] || fail "game-folder does not read it back"
echo "passed"
