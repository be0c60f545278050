#pragma once

#include "foundation/core/Errors.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <exception>
#include <type_traits>

namespace ostrane {

/// How a people sheet's save ends, the same for each sheet: `send` is the store call with its
/// toast, which shows also when the sheet was closed meanwhile. Then, while the sheet is alive,
/// its `saving` flag is false again and it announces its state once: before it hears `saved`
/// with what the call returned, or after it heard `failed` with the failure. A cancellation is
/// neither.
template<typename Sheet, typename T, typename Saved, typename Failed>
QCoro::Task<> finishSave(Sheet *sheet, bool Sheet::*saving, QCoro::Task<T> send, Saved saved, Failed failed)
{
    QPointer<Sheet> self(sheet);
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(send);
            if (self) {
                self->*saving = false;
                Q_EMIT self->stateChanged();
                saved();
            }
        } else {
            T result = co_await std::move(send);
            if (self) {
                self->*saving = false;
                Q_EMIT self->stateChanged();
                saved(std::move(result));
            }
        }
        co_return;
    } catch (const CancelledError &) {
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    self->*saving = false;
    if (failure)
        failed(failure);
    Q_EMIT self->stateChanged();
}

} // namespace ostrane
