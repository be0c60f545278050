import QtQuick

// The spring a card of the calls comes in with: a response of 0.4 s and a damping fraction of
// 0.85, so it settles in about half a second after the slightest overshoot. SpringAnimation
// steps its own spring every 16 ms; these two figures make those steps follow that curve.
// `epsilon` is how close counts as settled, in the animated property's units.
SpringAnimation {
    spring: 2.71
    damping: 0.31
    epsilon: 0.25
}
