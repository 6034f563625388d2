// The commands of loudness matching: its stored setting, and the loudness of each slot beside its
// stock track's.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Commands.h"
#include "app/LoudnessReport.h"
#include "app/Program.h"
#include "core/Catalogue.h"
#include "host/NativeHost.h"
#include "host/ToolSettings.h"

namespace app {

// The most files measured at once: each decoder holds some megabytes of its own.
constexpr std::size_t kMostMeasuringThreads = 8;

int Program::Settings(const Arguments& args) {
    if (args.positional[0] != "loudness") {
        return UsageError("the one setting is loudness, not '" + args.positional[0] + "'");
    }
    if (args.positional.size() == 1) {
        Out(std::string(host::ReadLoudnessMatching(Store()) ? "on" : "off") + "\n");
        return kExitOk;
    }
    const std::optional<bool> on = OnOff(args.positional[1]);
    if (!on) {
        return UsageError("loudness is on or off, not '" + args.positional[1] + "'");
    }
    // A stored "on" that no change can honour would only bring a box to every later change, so
    // where the build has no converter the choice is refused and the store left as it is.
    if (*on && !m_converter->Available()) {
        Err(std::string(kProgram) +
            ": loudness matching needs the audio converter, which is not installed, so it cannot "
            "be turned on\n");
        return kExitFailed;
    }
    if (const std::int32_t code = host::SaveLoudnessMatching(Store(), *on); code != 0) {
        Err(std::string(kProgram) + ": the setting could not be stored: " +
            m_store->Describe(code) + " (error " + std::to_string(code) + ")\n");
        return kExitFailed;
    }
    Out(std::string(*on ? "on" : "off") + "\n");
    return kExitOk;
}

namespace {

// One file to measure, and what came of it.
struct Measurement {
    std::string Path;  // as the disk spells it
    std::optional<host::LoudnessFigure> Figure;
    std::string Reason;
};

// Measures every file, as many at once as there are processors to run on (at most 8, each
// decoder holding its own buffers), and tells `progress` the share of the work done.
void MeasureAll(host::AudioConverter& converter, std::vector<Measurement>& all,
                host::BusyIndicator& progress) {
    const std::size_t workers =
        std::min<std::size_t>({host::UsableProcessors(), kMostMeasuringThreads, all.size()});
    std::atomic<std::size_t> next{0};
    std::mutex reporting;
    std::vector<double> done(all.size(), 0.0);
    auto work = [&] {
        for (std::size_t at = next++; at < all.size(); at = next++) {
            all[at].Figure = converter.Measure(
                all[at].Path, all[at].Reason,
                [&, at](double part) {
                    const std::lock_guard<std::mutex> hold(reporting);
                    done[at] = part;
                    double sum = 0;
                    for (const double share : done) {
                        sum += share;
                    }
                    progress.Advance(sum / static_cast<double>(done.size()));
                },
                nullptr);
        }
    };
    progress.Begin();
    std::vector<std::jthread> threads;
    for (std::size_t i = 1; i < workers; ++i) {
        threads.emplace_back(work);
    }
    work();
    threads.clear();
    progress.End();
}

}  // namespace

int Program::Loudness(const Arguments& args) {
    std::optional<int> only;
    if (!args.positional.empty()) {
        only = ParseSlot(args.positional[0]);
        if (!only) {
            return kExitUsage;
        }
    }
    const std::optional<std::string> folder = ResolveGameFolder(args);
    if (!folder) {
        return kExitFailed;
    }
    if (!m_converter->Available()) {
        Err(std::string(kProgram) + ": " + core::kMeasuringUnavailableReason + "\n");
        return kExitFailed;
    }
    UseAudio();
    // What each slot needs is found first, its files' names from one listing of the folder; the
    // files are then measured at once, and the report follows in slot order.
    struct Slot {
        int slot = 0;
        std::string music;
        std::size_t musicAt = 0;
        std::optional<core::Soundtrack::StockSource> stock;
        std::size_t stockAt = 0;  // where the stock file's measurement is, when it needs one
        std::string stockReason;
    };
    std::vector<Slot> slots;
    std::vector<Measurement> measurements;
    {
        const std::unique_ptr<host::ListingScope> shared = m_files.ShareListings();
        for (int slot = only.value_or(0); slot <= only.value_or(core::kSlotCount - 1); ++slot) {
            Slot planned;
            planned.slot = slot;
            planned.music = core::MusicFile(*folder, core::StemOf(slot));
            planned.musicAt = measurements.size();
            measurements.push_back(
                {.Path = m_files.PathOnDisk(planned.music), .Figure = {}, .Reason = {}});
            try {
                planned.stock = m_soundtrack.FindStockSource(slot, planned.stockReason);
            } catch (const std::exception& failure) {
                planned.stockReason = failure.what();
            }
            if (planned.stock && !planned.stock->Kept) {
                planned.stockAt = measurements.size();
                measurements.push_back({.Path = planned.stock->Path, .Figure = {}, .Reason = {}});
            }
            slots.push_back(std::move(planned));
        }
    }
    MeasureAll(*m_converter, measurements, m_progress);

    std::vector<LoudnessLine> lines;
    bool failed = false;
    for (const Slot& planned : slots) {
        LoudnessLine line;
        line.Slot = planned.slot;
        const Measurement& music = measurements[planned.musicAt];
        line.Music = music.Figure;
        if (!line.Music) {
            Err(std::string(kProgram) + ": " + planned.music + ": " + music.Reason + "\n");
            failed = true;
        }
        std::string reason = planned.stockReason;
        if (planned.stock) {
            line.Stock = planned.stock->Kept;
            if (!line.Stock) {
                const Measurement& stock = measurements[planned.stockAt];
                line.Stock = stock.Figure;
                reason = stock.Reason;
                if (stock.Figure) {
                    m_soundtrack.KeepStockFigure(planned.slot, *planned.stock, *stock.Figure);
                }
            }
        }
        if (!line.Stock) {
            Err(std::string(kProgram) + ": the stock track of slot " +
                std::to_string(planned.slot + 1) + ": " + reason + "\n");
            failed = true;
        }
        lines.push_back(line);
    }
    Out(args.json ? LoudnessJson(lines) : LoudnessTable(lines));
    return failed ? kExitFailed : kExitOk;
}

}  // namespace app
