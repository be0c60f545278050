/*
 * Picks the finish-on-the-web text by one flag: both versions share their first sentence and
 * closing advice, and differ in where the login is set up.
 */
#include "app/signin/SignInWords.h"

namespace ostrane {

QString SignInWords::finishOnWebExplanation(bool hasPage)
{
    return hasPage ? QStringLiteral("Your login needs a few things before you can use it here. Set it up in your "
                                    "browser, then sign in with your email and new password.")
                   : QStringLiteral("Your login needs a few things before you can use it here. Set it up on your "
                                    "phone provider’s web quorvel, then sign in with your email and new password.");
}

} // namespace ostrane
