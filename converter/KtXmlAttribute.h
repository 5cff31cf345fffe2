#pragma once
#include "KtXmlText.h"

// One attribute of an element: name and value, each borrowed from the
// document buffer or owned (see CKtXmlText).
struct CKtXmlAttribute {
    CKtXmlText name;
    CKtXmlText value;
};
