#pragma once

#include <libsecret/secret.h>

namespace ostrane {

class SecretServiceCalls;

/// The kind of connection to the Secret Service that SecretServiceKeychain opens: the library's
/// own, except how it runs the service's prompts (the question the service asks the person: a
/// password for a new keyring, an unlock). Each prompt tells the SecretServiceCalls that the
/// connection is tied to when it shows and when it goes, so that the wait for the person has
/// the person's deadline; a prompt the person dismisses ends its operation with an error (the
/// library's own handling takes the result a keyring sends with a dismissal for an answer, or
/// waits for ever when there is none). The prompt is shown with no parent window.
GType watchedSecretServiceType();

/// Ties the prompts of service, a connection of watchedSecretServiceType(), to calls. The tie
/// holds a guard: a prompt that ends after calls is gone tells nobody.
void tieSecretServicePrompts(SecretService *service, SecretServiceCalls *calls);

} // namespace ostrane
