#include "account/gesture/QVMGestureNormalLoginViewController.h"

FND_REGISTER_CLASS(QVMGestureNormalLoginViewController);
