/*
 * Gives the row height the table uses; tiny or negative heights become zero.
 */
#include "shell/base/BaseViewModel.h"

double BaseViewModel::heightForSource() const {
    constexpr float kMinimumHeight = 0.00001f;
    return flexibleHeight > kMinimumHeight ? flexibleHeight : 0;
}
