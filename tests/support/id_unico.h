// The namespace a test file's code lives in. A unity build compiles several
// test files as one source, naming each file's namespace apart
// (UNITY_BUILD_UNIQUE_ID), so that the helpers and fixtures two files both
// call by one name stay apart; compiled alone, a file's namespace is
// unnamed.
#pragma once

#ifndef SETARA_ID_UNICO
#define SETARA_ID_UNICO
#endif
