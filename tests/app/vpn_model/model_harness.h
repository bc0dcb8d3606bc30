#pragma once

#include "await.h"
#include "model_fakes.h"
#include "virtual_clock.h"
#include "vpn_model/vpn_model.h"
#include "vpn_model_test_access.h"

#include <QJsonObject>

#include <functional>
#include <memory>

namespace kavri {
namespace test {

// A model on the virtual clock with a scripted account service and tunnel service. The telemetry
// pump sends the simulated tunnel's state every second while `pumping` is true.
class ModelHarness
{
public:
    explicit ModelHarness(VpnModel::Options options = {});
    ~ModelHarness();

    // A signed-in user with one registered device, an active allowance and two locations.
    void serveSignedInUser();
    QJsonObject assignment(const QString &status, const QString &region = QStringLiteral("ap-southeast-1")) const;

    VpnModelState &state() { return VpnModelTestAccess::state(*model); }
    // Runs the event loop, moving virtual time on in steps, until `condition` holds.
    void runUntil(const std::function<bool()> &condition, const char *what, milliseconds step = milliseconds(100),
                  milliseconds limit = milliseconds(400'000));
    // Lets every flow run as far as it can without time passing.
    void settle();
    // Advances virtual time, letting flows run at every step.
    void pass(milliseconds duration, milliseconds step = milliseconds(100));
    void start();
    void connectAndVerify();
    // Runs the model until `task` is done and returns its result (or rethrows its failure).
    template<typename T>
    T await(QCoro::Task<T> task)
    {
        runUntil([&task] { return task.isReady(); }, "task");
        return awaitTask(std::move(task), "task");
    }

    VirtualClock clock;
    FakeAccountClient *account = nullptr;
    FakeTunnel *tunnel = nullptr;
    std::unique_ptr<VpnModel> model;
    int notifications = 0;
    bool pumping = true;

private:
    std::unique_ptr<ClockTimer> m_pump;
};

} // namespace test
} // namespace kavri
