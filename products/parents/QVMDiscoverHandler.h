#pragma once

#include <memory>

#include "core/network/QVMHandler.h"
#include "shell/base/KKTableViewDataSource.h"

// The discover page's rows: one section with the button row. It sends no request.
class QVMDiscoverHandler : public QVMHandler {
public:
    QVMDiscoverHandler() : dataArray(std::make_shared<KKSections>()) {}

    KKSectionsPtr dataArray;

    // Appends the button section; what is there stays.
    void getDiscoverInfo();
};
