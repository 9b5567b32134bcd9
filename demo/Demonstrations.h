// The demonstrations of kovra_demo, by their numbers in its menu. Each leaves the
// library as it found it: the contexts it makes go with it.
#pragma once

void CommandLine();           // 10: annotates, evaluates and checks the lines typed
void CallbackDemo();          // 20: operators of the host's own functions and of the language
void ExternalVariableTest();  // 30: variables and arrays over the host's memory and the library's
void RecursiveDemo();         // 40: operators that call themselves and each other
void ContextDemo();           // 50: lines evaluated in two contexts by turns
void SelectDemo();            // 60: an operator read from a file, written with select and case
void TimingTest();            // 70: speed of loops in the library against loops in the host
void ShowDataTypeSizes();     // 80: the sizes of the C types on this platform
void LifeDemo();              // 90: a game of life whose operators come from files
