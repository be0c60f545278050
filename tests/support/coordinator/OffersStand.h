#pragma once

#include "coordinator/offers/IncomingOffers.h"
#include "support/calling/ManualScheduler.h"
#include "support/coordinator/FakeOffersContext.h"
#include "support/session/SessionFixture.h"

#include <QCoreApplication>

namespace ostrane::test {

/// The offers part alone, in a fake context: the stand-in server over loopback HTTP and a
/// session on it (signed out until the test signs in), a wall clock and a scheduler that move
/// together (tick()).
struct OffersStand {
    SessionFixture fixture;
    ManualScheduler scheduler;
    FakeOffersContext *context = nullptr;
    std::unique_ptr<coordinator::IncomingOffers> offers;

    static constexpr auto kCredential = "device-credential";

    OffersStand()
    {
        auto fake = std::make_unique<FakeOffersContext>(fixture.clock, scheduler);
        context = fake.get();
        context->signedIn = fixture.session.get();
        offers = std::make_unique<coordinator::IncomingOffers>(std::move(fake));
    }

    ~OffersStand()
    {
        // The settling and expiry timers go while the scheduler is still there.
        offers.reset();
    }

    StubApiServer &server() { return fixture.server; }

    /// The client a running loop holds, with this computer's credential.
    APIClient loopClient() const
    {
        return APIClient(ServerAddress::parse(fixture.serverText(), true), QString::fromLatin1(kCredential));
    }

    /// Moves the wall clock and the scheduler on, and lets the work they start run.
    void tick(int seconds)
    {
        fixture.clock.advance(seconds);
        scheduler.advance(seconds);
        QCoreApplication::processEvents();
    }

    QList<RecordedRequest> requestsTo(const QByteArray &method, const QString &path) const
    {
        return fixture.server.requestsTo(method, path);
    }
};

} // namespace ostrane::test
