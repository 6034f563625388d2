/*
 * Calls the job directly, so its answer or exception goes straight to the caller, while a guard on
 * the stack passes progress reports to the indicator.
 */
#include "host/InPlaceJobRunner.h"

namespace host {

namespace {

// Ends the indicator, once begun, however the job ends.
class Shown {
public:
    explicit Shown(BusyIndicator* busy) : m_busy(busy) {}
    ~Shown() {
        if (m_begun) {
            m_busy->End();
        }
    }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;

    void Advance(double done) {
        if (m_busy == nullptr) {
            return;
        }
        if (!m_begun) {
            // Set before Begin, so that the destructor calls End even when Begin throws.
            m_begun = true;
            m_busy->Begin();
        }
        m_busy->Advance(done);
    }

private:
    BusyIndicator* m_busy;
    bool m_begun = false;
};

}  // namespace

bool InPlaceJobRunner::Run(const Job& job) {
    // Lives until the job returns, as the job holds its address.
    const Cancellation never;
    Shown shown(m_busy);
    return job(
        JobControl{.Progress = [&shown](double done) { shown.Advance(done); }, .Cancel = &never});
}

}  // namespace host
