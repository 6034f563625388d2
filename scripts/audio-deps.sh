# shellcheck shell=bash disable=SC2154 # me, cache, packages and jobs are the caller's
# Functions of the scripts that build audio libraries from Debian's source packages: fetching the
# sources through apt, which checks them against the archive's signed indexes, and FFmpeg's
# minimal build, for Windows (scripts/build-win-deps.sh) and for the portable Linux build
# (scripts/build-linux-ffmpeg.sh). Sourced, not run; the caller sets
#   me        its name, for the messages
#   cache     its cache folder, which holds apt's state in apt/
#   packages  the source packages it builds
#   jobs      how many jobs make runs
# and calls OpenCache, then builds into the prefix it names when that is not complete yet.

# apt's own state for the deb-src list: nothing of the machine's apt set-up is changed.
apt=$cache/apt
aptOptions=(
    -o "Dir::Etc::SourceList=$apt/sources.list"
    -o "Dir::Etc::SourceParts=-"
    -o "Dir::State::Lists=$apt/lists"
    -o "Dir::Cache=$apt/cache"
    -o "Dir::State::status=/var/lib/dpkg/status"
    -o "APT::Sandbox::User=root"
)

# The deb-src lines of the Debian archive the machine's own apt sources name for bookworm, with
# their keyrings: the archive is read from there, never named here.
WriteSourceList() {
    local files=() file
    [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
    for file in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && files+=("$file")
    done
    [ ${#files[@]} -gt 0 ] || { echo "$me: the machine has no apt sources" >&2; return 1; }
    awk '
        # One-line form: deb [options] URI SUITE COMPONENT...
        FILENAME ~ /\.list$/ {
            if ($1 != "deb") next
            options = ""; at = 2
            if ($2 ~ /^\[/) { while ($at !~ /\]$/) { options = options " " $at; at++ }
                              options = options " " $at; at++ }
            if ($(at + 1) !~ /^bookworm/) next
            line = "deb-src" options
            for (i = at; i <= NF; i++) line = line " " $i
            print line
            next
        }
        # deb822 form: stanzas of Types, URIs, Suites, Components, Signed-By, apart by blank lines.
        function flush() {
            if (types ~ /(^| )deb( |$)/ && uris != "" && suites ~ /bookworm/) {
                n = split(uris, uri, " "); m = split(suites, suite, " ")
                for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
                    if (suite[j] ~ /^bookworm/)
                        print "deb-src" (signed != "" ? " [signed-by=" signed "]" : "") \
                              " " uri[i] " " suite[j] " " components
            }
            types = uris = suites = components = signed = ""
        }
        FNR == 1 { flush() }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        { key = tolower($1); value = $0; sub(/^[^:]*:[ \t]*/, "", value) }
        key == "types:" { types = value }
        key == "uris:" { uris = value }
        key == "suites:" { suites = value }
        key == "components:" { components = value }
        key == "signed-by:" { signed = value }
        END { flush() }
    ' "${files[@]}" >"$apt/sources.list.new"
    [ -s "$apt/sources.list.new" ] || {
        echo "$me: no bookworm archive among the machine's apt sources" >&2
        return 1
    }
    mv "$apt/sources.list.new" "$apt/sources.list"
}

# The indexes are fetched again when they are a day old, so the versions follow the archive's
# updates while a run on a warm cache asks the network nothing.
UpdateIndexes() {
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
    WriteSourceList
    if [ -n "$(find "$apt/lists" -maxdepth 1 -name '*Sources*' -mmin -1440 -print -quit)" ] &&
        cmp -s "$apt/sources.list" "$apt/sources.list.used" 2>/dev/null; then
        return 0
    fi
    # A source of another archive that names bookworm may have no source index; what counts is
    # that each package's source is found, which SourceVersions checks.
    timeout 600 apt-get "${aptOptions[@]}" update -qq >&2 ||
        echo "$me: apt could not read every source index; going on with those it read" >&2
    cp "$apt/sources.list" "$apt/sources.list.used"
}

# Each source package's version, as apt-get source would fetch it: "name version" a line.
SourceVersions() {
    local package dsc
    for package in "${packages[@]}"; do
        dsc=$(apt-get "${aptOptions[@]}" source --print-uris --only-source "$package" |
            grep -o "[^/' ]*\.dsc'" | head -n 1)
        [ -n "$dsc" ] || { echo "$me: apt has no source of $package" >&2; return 1; }
        dsc=${dsc%.dsc\'}
        dsc=${dsc#*_}
        echo "$package ${dsc//%2b/+}"
    done
}

# One run at a time builds in the cache; another waits for it and then finds its prefix. Takes
# the cache's lock for the rest of the run, brings the indexes up to date and sets versions (the
# sources' versions), prefix (the cache's folder for this key, complete when it holds .complete)
# and work (the folder to build in); the key is taken from the versions, these functions, the
# caller's RECIPE files and the first line of COMPILER --version.
OpenCache() {  # COMPILER RECIPE...
    local compiler=$1 key
    shift
    mkdir -p "$apt"
    exec 9>"$cache/.lock"
    flock 9
    UpdateIndexes
    versions=$(SourceVersions)
    key=$( { echo "$versions"; cat scripts/audio-deps.sh "$@"; "$compiler" --version |
        head -n 1; } | sha256sum | cut -c1-16)
    prefix=$cache/$key
    work=$cache/work-$key
}

# Fetched and unpacked into WORK by apt-get source, which checks each .dsc and its files against
# the signed Sources index; the archive has ten minutes for them.
FetchSources() {  # WORK
    (cd "$1" && timeout 600 apt-get "${aptOptions[@]}" source -qq --only-source "${packages[@]}" \
        >fetch.log 2>&1) ||
        { cat "$1/fetch.log" >&2; return 1; }
}
Source() {  # WORK PACKAGE: the folder its source was unpacked into
    find "$1" -mindepth 1 -maxdepth 1 -type d -name "$2-*" | head -n 1
}

# What the converter opens (DecodedStream): FLAC, Ogg (Vorbis, Opus, FLAC), MP4/M4A (AAC, ALAC),
# Matroska/WebM, WAV, W64, AIFF and CAF with PCM of every common width, MP3 and MP2, read through
# the file protocol, resampled by swresample; and the rest of the kinds the open dialog offers
# (host/ConvertiblePatterns.h): raw AAC, WMA, WavPack and Monkey's Audio. Shared libraries only,
# nothing detected from the build machine (the thread library is named for each system); the
# assembly parts are built with nasm. Built from the unpacked SOURCE in WORK/ffmpeg-build, logged
# in WORK/ffmpeg.log, installed into PREFIX with its .pc files and its licence, the LGPL 2.1,
# in PREFIX/licenses/ffmpeg.txt.
BuildMinimalFfmpeg() {  # windows|linux SOURCE WORK PREFIX [CONFIGURE-OPTION...]
    local system=$1 source=$2 work=$3 prefix=$4 pcm
    shift 4
    pcm=pcm_s8,pcm_u8,pcm_s16le,pcm_s16be,pcm_s24le,pcm_s24be,pcm_s32le,pcm_s32be
    pcm=$pcm,pcm_f32le,pcm_f32be,pcm_f64le,pcm_f64be,pcm_alaw,pcm_mulaw
    case $system in
        windows) set -- --disable-pthreads --enable-w32threads "$@" ;;
        linux) set -- --enable-pthreads "$@" ;;
        *) echo "$me: no FFmpeg build for '$system'" >&2; return 1 ;;
    esac
    mkdir -p "$work/ffmpeg-build"
    (cd "$work/ffmpeg-build" && "$source/configure" --prefix="$prefix" \
        --enable-shared --disable-static --disable-autodetect --disable-programs --disable-doc \
        --disable-debug --disable-everything --disable-avdevice --disable-avfilter \
        --disable-swscale --disable-postproc --disable-network --disable-pixelutils \
        --enable-swresample --enable-protocol=file \
        --enable-demuxer=flac,ogg,mov,matroska,wav,w64,aiff,caf,mp3,aac,asf,wv,ape \
        --enable-parser=flac,vorbis,opus,aac,mpegaudio \
        --enable-decoder=flac,vorbis,opus,aac,aac_latm,alac,mp3,mp3float,mp2,mp2float,$pcm \
        --enable-decoder=wmav1,wmav2,wavpack,ape \
        "$@" >"$work/ffmpeg.log" 2>&1 &&
        make -j"$jobs" >>"$work/ffmpeg.log" 2>&1 && make install >>"$work/ffmpeg.log" 2>&1) ||
        { tail -n 40 "$work/ffmpeg.log" >&2; return 1; }
    mkdir -p "$prefix/licenses"
    cp "$source/COPYING.LGPLv2.1" "$prefix/licenses/ffmpeg.txt"
}
