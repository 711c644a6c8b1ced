#pragma once

#include <string>

#include "shell/base/BaseViewModel.h"

// A row of the personal page. Its title is declared for the rows' models to
// carry; the page leaves this one empty.
class MyBaseViewModel : public fnd::Mapped<MyBaseViewModel, BaseViewModel> {
public:
    std::string title;
};
