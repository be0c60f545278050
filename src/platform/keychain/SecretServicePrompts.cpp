#include "platform/keychain/SecretServicePrompts.h"

#include "platform/keychain/SecretServiceCalls.h"

#include <QPointer>

#include <libsecret/secret.h>

namespace ostrane {

namespace {

struct WatchedSecretService {
    SecretService parent;
};

struct WatchedSecretServiceClass {
    SecretServiceClass parent;
};

using CallsGuard = QPointer<SecretServiceCalls>;

GQuark callsQuark()
{
    static const GQuark quark = g_quark_from_static_string("ostrane-secret-service-calls");
    return quark;
}

SecretServiceCalls *callsOf(gpointer service)
{
    const auto *guard = static_cast<CallsGuard *>(g_object_get_qdata(G_OBJECT(service), callsQuark()));
    return guard ? guard->data() : nullptr;
}

void promptPerformed(GObject *source, GAsyncResult *result, gpointer data)
{
    GTask *task = G_TASK(data);
    GError *error = nullptr;
    GVariant *value = secret_prompt_perform_finish(SECRET_PROMPT(source), result, &error);
    // A dismissed prompt completes with an empty result (services send an empty text): no value
    // of the type asked for, and no error.
    const auto *expected = static_cast<const GVariantType *>(g_task_get_task_data(task));
    if (value && expected && !g_variant_is_of_type(value, expected))
        g_clear_pointer(&value, g_variant_unref);
    const bool dismissed = !value && !error;
    if (SecretServiceCalls *calls = callsOf(g_task_get_source_object(task)))
        calls->promptGone(dismissed);
    if (value)
        g_task_return_pointer(task, value, reinterpret_cast<GDestroyNotify>(g_variant_unref));
    else if (error)
        g_task_return_error(task, error);
    else
        g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_CANCELLED, "The prompt was dismissed");
    g_object_unref(task);
}

void watchedPromptAsync(SecretService *self, SecretPrompt *prompt, const GVariantType *returnType,
                        GCancellable *cancellable, GAsyncReadyCallback callback, gpointer data)
{
    GTask *task = g_task_new(self, cancellable, callback, data);
    if (returnType)
        g_task_set_task_data(task, g_variant_type_copy(returnType),
                             reinterpret_cast<GDestroyNotify>(g_variant_type_free));
    if (SecretServiceCalls *calls = callsOf(self))
        calls->promptShown();
    // The result's type is checked above: the library's own check warns of every dismissal.
    secret_prompt_perform(prompt, nullptr, nullptr, cancellable, &promptPerformed, task);
}

GVariant *watchedPromptFinish(SecretService *self, GAsyncResult *result, GError **error)
{
    Q_UNUSED(self);
    return static_cast<GVariant *>(g_task_propagate_pointer(G_TASK(result), error));
}

void watchedSecretServiceClassInit(gpointer klass, gpointer)
{
    auto *service = static_cast<SecretServiceClass *>(klass);
    service->prompt_async = &watchedPromptAsync;
    service->prompt_finish = &watchedPromptFinish;
}

} // namespace

GType watchedSecretServiceType()
{
    static const GType type = g_type_register_static_simple(
        SECRET_TYPE_SERVICE, g_intern_static_string("OstraneWatchedSecretService"), sizeof(WatchedSecretServiceClass),
        &watchedSecretServiceClassInit, sizeof(WatchedSecretService), nullptr, GTypeFlags(0));
    return type;
}

void tieSecretServicePrompts(SecretService *service, SecretServiceCalls *calls)
{
    g_object_set_qdata_full(G_OBJECT(service), callsQuark(), new CallsGuard(calls),
                            [](gpointer guard) { delete static_cast<CallsGuard *>(guard); });
}

} // namespace ostrane
