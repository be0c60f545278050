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

/// One prompt in progress. The library runs it (Prompt, and Dismiss when the cancellable is
/// cancelled) but does not look at the dismissed flag of its Completed signal: a keyring that
/// gives a result with a dismissal would read as answered. So the signal is heard here too, and
/// the prompt ends when both the library and the signal have told how it went.
struct PromptRun {
    GTask *task = nullptr;
    GDBusConnection *connection = nullptr;
    guint completedSignal = 0;
    bool heard = false;
    bool dismissed = false;
    bool performed = false;
    GVariant *value = nullptr;
    GError *error = nullptr;
};

void finishPrompt(PromptRun *run)
{
    g_dbus_connection_signal_unsubscribe(run->connection, run->completedSignal);
    g_object_unref(run->connection);
    if (run->dismissed && run->value)
        g_clear_pointer(&run->value, g_variant_unref);
    if (SecretServiceCalls *calls = callsOf(g_task_get_source_object(run->task)))
        calls->promptGone(run->dismissed);
    if (run->error)
        g_task_return_error(run->task, run->error);
    else if (run->value)
        g_task_return_pointer(run->task, run->value, reinterpret_cast<GDestroyNotify>(g_variant_unref));
    else
        g_task_return_new_error(run->task, G_IO_ERROR, G_IO_ERROR_CANCELLED, "The prompt was dismissed");
    g_object_unref(run->task);
    delete run;
}

void promptCompleted(GDBusConnection *, const gchar *, const gchar *, const gchar *, const gchar *,
                     GVariant *parameters, gpointer data)
{
    auto *run = static_cast<PromptRun *>(data);
    if (run->heard)
        return;
    run->heard = true;
    gboolean dismissed = TRUE;
    if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(bv)")))
        g_variant_get_child(parameters, 0, "b", &dismissed);
    run->dismissed = dismissed;
    if (run->performed)
        finishPrompt(run);
}

void promptPerformed(GObject *source, GAsyncResult *result, gpointer data)
{
    auto *run = static_cast<PromptRun *>(data);
    run->performed = true;
    run->value = secret_prompt_perform_finish(SECRET_PROMPT(source), result, &run->error);
    // A result of another type than asked for is no answer.
    const auto *expected = static_cast<const GVariantType *>(g_task_get_task_data(run->task));
    if (run->value && expected && !g_variant_is_of_type(run->value, expected))
        g_clear_pointer(&run->value, g_variant_unref);
    // Without an error the library heard Completed, or saw the service go (then nothing more comes).
    if (!run->heard && !run->error && !run->value) {
        run->heard = true;
        run->dismissed = true;
    }
    if (run->heard || run->error)
        finishPrompt(run);
}

void watchedPromptAsync(SecretService *self, SecretPrompt *prompt, const GVariantType *returnType,
                        GCancellable *cancellable, GAsyncReadyCallback callback, gpointer data)
{
    auto *run = new PromptRun;
    run->task = g_task_new(self, cancellable, callback, data);
    if (returnType)
        g_task_set_task_data(run->task, g_variant_type_copy(returnType),
                             reinterpret_cast<GDestroyNotify>(g_variant_type_free));
    auto *proxy = G_DBUS_PROXY(prompt);
    run->connection = G_DBUS_CONNECTION(g_object_ref(g_dbus_proxy_get_connection(proxy)));
    gchar *owner = g_dbus_proxy_get_name_owner(proxy);
    run->completedSignal = g_dbus_connection_signal_subscribe(run->connection, owner, "org.freedesktop.Secret.Prompt",
                                                              "Completed", g_dbus_proxy_get_object_path(proxy), nullptr,
                                                              G_DBUS_SIGNAL_FLAGS_NONE, &promptCompleted, run, nullptr);
    g_free(owner);
    if (SecretServiceCalls *calls = callsOf(self))
        calls->promptShown();
    // The result's type is checked above: the library's own check warns of every dismissal.
    secret_prompt_perform(prompt, nullptr, nullptr, cancellable, &promptPerformed, run);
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
