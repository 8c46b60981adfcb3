@echo off
rem Vorpane comprehensive test: runs several calculators one after another on the default interval,
rem each with its own preset. Each run resumes from its break point if an earlier one was cut off.
rem Started by the launcher from bin\; started by hand, it moves to its own folder first. The
rem calculators are found there or on PATH (a user's home made by the launcher runs the installed ones).
cd /d "%~dp0"
if errorlevel 1 exit /b 1

for %%r in ("calvorl test2.ini" "calvorh_f test1.ini" "calvor test3.ini") do call :run %%~r
exit /b 0

:run
echo ==== %1 -f %2
%1.exe -f %2
if errorlevel 1 echo ==== %1 ended with status %errorlevel%
exit /b 0
