/*
 * Registers the empty screen, which loads exactly as the base screen does.
 */
#include "mine/assets/QVMMineZoneViewController.h"

FND_REGISTER_CLASS(QVMMineZoneViewController);

void QVMMineZoneViewController::viewDidLoad() { QVMBaseViewController::viewDidLoad(); }
