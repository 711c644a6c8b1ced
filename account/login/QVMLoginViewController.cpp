#include "account/login/QVMLoginViewController.h"

FND_REGISTER_CLASS(QVMLoginViewController);
